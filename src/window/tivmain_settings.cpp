// SPDX-License-Identifier: GPL-3.0-or-later
// The settings page (the four live options, loaded at open and saved at close), the
// information page's key picture and the about page.

#include "tivmain.h"

#include "app/tivapp.h"
#include "config/tivconfig.h"
#include "config/tivsettings.h"
#include "controls/tivslider.h"
#include "controls/tivswitch.h"
#include "controls/tivtimer.h"
#include "strings/tivstrings.h"
#include "tivlabel.h"
#include "tivpictures.h"
#include "tivshape.h"

#include <QComboBox>
#include <QLocale>
#include <QRadioButton>

const QUrl Main::ProductPage(
    QStringLiteral("https://www.morvanesoftware.com/apps/products-purlex/index.html"));

void Main::ConnectSettingsHandlers() {
    connect(TivsliderTime, &TivSlider::ValueChanged, this, &Main::TivsliderTime_ValueChanged);
    connect(PopupKeys, &QComboBox::currentIndexChanged, this, [this] { PopupKeys_Change(); });
    for (int i = 0; i < 4; ++i)
        connect(LabelCase[i], &TivLabel::MouseDown, this, [this, i] { LabelCase_MouseDown(i); });
    connect(TextWeb, &TivLabel::MouseDown, this, [this](QPoint pos) { TextWeb_MouseDown(pos); });
    connect(TextWeb, &TivLabel::MouseUp, this, [this](QPoint pos) { TextWeb_MouseUp(pos); });
    Canvas1->setBackdrop(TivPictures::Get(QStringLiteral("PicLogo")));
}

void Main::LoadSettings() {
    TivSwitchCopy->setValue(TivSettings::ReadBoolean(TivSettings::SwitchCopy));
    RadioCase[TivSettings::ReadNumber(TivSettings::ConvertCase)]->setChecked(true);
    TivsliderTime->setValue(static_cast<int>(TivSettings::ReadNumber(TivSettings::ShowTime)));
    {
        // The pop-up announces nothing when its entry is selected again, so its change
        // handler's work runs here once, explicitly.
        const QSignalBlocker quiet(PopupKeys);
        PopupKeys->setCurrentIndex(
            static_cast<int>(TivSettings::ReadNumber(TivSettings::KeysSelection)));
    }
    PopupKeys_Change();
    SubReadButtons();
}

void Main::SaveSettings() {
    StoreDetailEdit();
    TivConfig::setValue(TivSettings::SwitchCopy, TivSwitchCopy->Value());
    for (int i = 0; i < 4; ++i)
        if (RadioCase[i]->isChecked())
            TivConfig::setValue(TivSettings::ConvertCase, qint64(i));
    TivConfig::setValue(TivSettings::ShowTime, qint64(TivsliderTime->Value()));
    TivConfig::setValue(TivSettings::KeysSelection, qint64(PopupKeys->currentIndex()));
    TivConfig::Write();
}

void Main::TivsliderTime_ValueChanged(int) {
    const int value = TivsliderTime->Value();
    const int shown = std::max(2, value);
    LabelTimeSet->setText(QLocale().toString(shown * 0.25, 'f', 2) + QLatin1Char(' ') + Cons_Sec());
    TimerHide->setPeriod(value * 250);
}

void Main::PopupKeys_Change() {
    QString info = Cons_Info1();
    const qsizetype marker = info.indexOf(QLatin1String("$$"));
    if (marker >= 0)
        info.replace(marker, 2, PopupKeys->currentText());
    LabelInfo1->setText(info);
    // The pop-up's entries are in the order of the combinations' values.
    SubKeysPic(static_cast<TivKeyCombination>(PopupKeys->currentIndex()));
}

void Main::SubKeysPic(TivKeyCombination keys) {
    // One picture per combination, in the order of their values.
    static const char *const names[] = {"PicKeysA", "PicKeysB", "PicKeysC", "PicKeysD"};
    const int index = static_cast<int>(keys);
    if (index < 0 || index > 3)
        return;
    CanvasKeys->setBackdrop(TivPictures::Get(QString::fromLatin1(names[index])));
}

bool Main::LabelCase_MouseDown(int index) {
    RadioCase[index]->setChecked(true);
    return false;
}

void Main::LabelVersion_Open() {
#if defined(Q_PROCESSOR_ARM)
    const QString processor = QStringLiteral(" - Apple Silicon");
#else
    const QString processor = QStringLiteral(" - Intel");
#endif
    QString version;
    if (App *app = App::instance(); app && app->TivVersion)
        version = app->TivVersion->FullVersion;
    else
        version = TivBundleVersion().FullVersion;
    LabelVersion->setText(QStringLiteral("Version ") + version + processor);
}

bool Main::TextWeb_MouseDown(QPoint) {
    return true;
}

void Main::TextWeb_MouseUp(QPoint pos) {
    if (pos.x() > 0 && pos.x() < TextWeb->width() && pos.y() > 0 && pos.y() < TextWeb->height())
        if (OpenUrl)
            OpenUrl(ProductPage);
}

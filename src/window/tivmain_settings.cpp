// SPDX-License-Identifier: GPL-3.0-or-later
// The settings page (it shows and edits the settings value, loaded at open and saved at
// close), the information page's key picture and the about page.

#include "tivmain.h"

#include "app/tivapp.h"
#include "config/tivconfig.h"
#include "config/tivsettings.h"
#include "controls/tivslider.h"
#include "controls/tivswitch.h"
#include "controls/tivtimer.h"
#include "platform/tivplatform.h"
#include "strings/tivstrings.h"
#include "tivlabel.h"
#include "tivpictures.h"
#include "tivshape.h"

#include <QComboBox>
#include <QLocale>
#include <QRadioButton>

#include <algorithm>

const QUrl Main::ProductPage(
    QStringLiteral("https://www.morvanesoftware.com/apps/products-purlex/index.html"));

void Main::ConnectSettingsHandlers() {
    // Each control writes its change into the settings value, which is what the rest reads.
    connect(TivsliderTime, &TivSlider::ValueChanged, this, &Main::TivsliderTime_ValueChanged);
    connect(PopupKeys, &QComboBox::currentIndexChanged, this, [this] { PopupKeys_Change(); });
    connect(TivSwitchCopy, &TivSwitch::Action, this, &Main::TivSwitchCopy_Action);
    for (int i = 0; i < 4; ++i) {
        connect(RadioCase[i], &QRadioButton::toggled, this, [this, i](bool checked) {
            // The radio buttons are in the order of the modes' values.
            if (checked)
                mSettings.caseMode = static_cast<TivCaseMode>(i);
        });
        connect(LabelCase[i], &TivLabel::MouseDown, this, [this, i] { LabelCase_MouseDown(i); });
    }
    connect(TextWeb, &TivLabel::MouseDown, this, [this](QPoint pos) { TextWeb_MouseDown(pos); });
    connect(TextWeb, &TivLabel::MouseUp, this, [this](QPoint pos) { TextWeb_MouseUp(pos); });
    Canvas1->setBackdrop(TivPictures::Get(QStringLiteral("PicLogo")));
}

void Main::LoadSettings() {
    setSettings(TivSettings::Load());
    SubReadButtons();
}

void Main::SaveSettings() {
    StoreDetailEdit();
    TivSettings::Save(mSettings);
    TivConfig::Write();
}

void Main::setSettings(const Settings &settings) {
    mSettings = settings;
    // A choice outside the page's own counts as the nearest of them.
    mSettings.caseMode = static_cast<TivCaseMode>(
        std::clamp(static_cast<int>(settings.caseMode), 0, int(RadioCase.size()) - 1));
    mSettings.keys = static_cast<TivKeyCombination>(
        std::clamp(static_cast<int>(settings.keys), 0, PopupKeys->count() - 1));
    // The controls show the value; their handlers write the same value back.
    TivSwitchCopy->setValue(mSettings.automatic);
    RadioCase[static_cast<std::size_t>(mSettings.caseMode)]->setChecked(true);
    TivsliderTime->setValue(mSettings.displayTime);
    {
        // The pop-up announces nothing when its entry is selected again, so its change
        // handler's work runs here once, explicitly.
        const QSignalBlocker quiet(PopupKeys);
        PopupKeys->setCurrentIndex(static_cast<int>(mSettings.keys));
    }
    PopupKeys_Change();
}

void Main::TivSwitchCopy_Action() {
    mSettings.automatic = TivSwitchCopy->Value();
}

void Main::TivsliderTime_ValueChanged(int) {
    const int value = TivsliderTime->Value();
    mSettings.displayTime = value;
    const int shown = std::max(2, value);
    LabelTimeSet->setText(QLocale().toString(shown * 0.25, 'f', 2) + QLatin1Char(' ') + Cons_Sec());
    panelInput({TivPanelState::Input::SetDisplayTime, value * 250});
}

void Main::PopupKeys_Change() {
    // The pop-up's entries are in the order of the combinations' values. Without an entry (only
    // a program can take it away) the combination stays the one chosen last.
    if (PopupKeys->currentIndex() >= 0)
        mSettings.keys = static_cast<TivKeyCombination>(PopupKeys->currentIndex());
    QString info = Cons_Info1();
    const qsizetype marker = info.indexOf(QLatin1String("$$"));
    if (marker >= 0)
        info.replace(marker, 2, PopupKeys->currentText());
    LabelInfo1->setText(info);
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
    const QString processor = QStringLiteral(" - ") + TivPlatform::processorLabel();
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

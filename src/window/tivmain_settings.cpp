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
#include "tivaboutpage.h"
#include "tivinfopage.h"
#include "tivlabel.h"
#include "tivpictures.h"
#include "tivshape.h"

#include <QComboBox>
#include <QLocale>
#include <QRadioButton>

#include <algorithm>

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
    connect(mAboutPage, &TivAboutPage::productPageChosen, this, [this] {
        if (OpenUrl)
            OpenUrl(TivAboutPage::ProductPage);
    });
}

void Main::LoadSettings() {
    setSettings(TivSettings::Load());
    SubReadButtons();
}

void Main::SaveSettings() {
    StoreDetailEdit();
    TivSettings::Save(mSettings);
    if (!TivConfig::Write())
        if (App *app = App::instance())
            app->ReportConfigProblem(true);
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
    mInfoPage->showKeys(static_cast<TivKeyCombination>(PopupKeys->currentIndex()),
                        PopupKeys->currentText());
}

bool Main::LabelCase_MouseDown(int index) {
    RadioCase[index]->setChecked(true);
    return false;
}

void Main::ShowVersion() {
    QString version;
    if (App *app = App::instance(); app && app->TivVersion)
        version = app->TivVersion->FullVersion;
    else
        version = TivBundleVersion().FullVersion;
    mAboutPage->showVersion(version, TivPlatform::processorLabel());
}

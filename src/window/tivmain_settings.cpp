// SPDX-License-Identifier: GPL-3.0-or-later
// The settings value (loaded at open, shown and edited on the settings page, saved at close),
// the information page's key picture and the about page's version.

#include "tivmain.h"

#include "app/tivapp.h"
#include "config/tivconfig.h"
#include "config/tivsettings.h"
#include "platform/tivplatform.h"
#include "tivaboutpage.h"
#include "tivinfopage.h"
#include "tivsettingspage.h"
#include "tivtextseditor.h"

void Main::LoadSettings() {
    setSettings(TivSettings::Load());
    showTextButtons();
}

void Main::SaveSettings() {
    if (mSettingsPage)
        mSettingsPage->editor()->storePendingEdit();
    TivSettings::Save(settings());
    if (!TivConfig::Write())
        if (App *app = App::instance())
            app->ReportConfigProblem(true);
}

const Settings &Main::settings() const {
    return mSettingsPage ? mSettingsPage->settings() : mSettings;
}

void Main::setSettings(const Settings &settings) {
    if (mSettingsPage) {
        mSettingsPage->showSettings(settings);
        return;
    }
    // What the page does with a value it is shown: keeps it as it would show it, and has the
    // panel and the information page follow it.
    mSettings = TivSettingsPage::shownValue(settings);
    DisplayTimeShown(mSettings.displayTime);
    mInfoPage->showKeys(mSettings.keys,
                        TivSettingsPage::keyNames().at(static_cast<int>(mSettings.keys)));
}

void Main::DisplayTimeShown(int quarters) {
    panelInput({TivPanelState::Input::SetDisplayTime, quarters * 250});
}

void Main::ShowVersion() {
    QString version;
    if (App *app = App::instance(); app && app->TivVersion)
        version = app->TivVersion->FullVersion;
    else
        version = TivBundleVersion().FullVersion;
    if (mAboutPage)
        mAboutPage->showVersion(version, TivPlatform::processorLabel());
}

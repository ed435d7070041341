// SPDX-License-Identifier: GPL-3.0-or-later
// The settings value (loaded at open, shown and edited on the settings page, saved at close),
// the information page's key picture and the about page.

#include "tivmain.h"

#include "app/tivapp.h"
#include "config/tivconfig.h"
#include "config/tivsettings.h"
#include "platform/tivplatform.h"
#include "tivaboutpage.h"
#include "tivinfopage.h"
#include "tivsettingspage.h"
#include "tivtextseditor.h"

void Main::ConnectSettingsHandlers() {
    // The settings page keeps the value; the window follows what it means for the rest.
    connect(mSettingsPage, &TivSettingsPage::displayTimeChanged, this, [this](int quarters) {
        panelInput({TivPanelState::Input::SetDisplayTime, quarters * 250});
    });
    connect(mSettingsPage, &TivSettingsPage::keysShown, mInfoPage, &TivInfoPage::showKeys);
    connect(mSettingsPage, &TivSettingsPage::helpChosen, this, &Main::TivHelp_Action);
    connect(mAboutPage, &TivAboutPage::productPageChosen, this, [this] {
        if (mOpenUrl)
            mOpenUrl(TivAboutPage::ProductPage);
    });
}

void Main::LoadSettings() {
    setSettings(TivSettings::Load());
    showTextButtons();
}

void Main::SaveSettings() {
    mSettingsPage->editor()->storePendingEdit();
    TivSettings::Save(settings());
    if (!TivConfig::Write())
        if (App *app = App::instance())
            app->ReportConfigProblem(true);
}

const Settings &Main::settings() const {
    return mSettingsPage->settings();
}

void Main::setSettings(const Settings &settings) {
    mSettingsPage->showSettings(settings);
}

void Main::ShowVersion() {
    QString version;
    if (App *app = App::instance(); app && app->TivVersion)
        version = app->TivVersion->FullVersion;
    else
        version = TivBundleVersion().FullVersion;
    mAboutPage->showVersion(version, TivPlatform::processorLabel());
}

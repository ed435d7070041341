// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "config/tivsettings.h"
#include "window/tivpagekit.h"

#include <QStringList>

#include <array>

class QComboBox;
class QRadioButton;
class TivIconButton;
class TivLabel;
class TivShape;
class TivSlider;
class TivSwitch;
class TivTextsEditor;

// The settings page: the key combination, automatic conversion, the case change and the display
// time, each shown and edited on the page's value, and below them the predefined-text editor and
// its help button. The page owns the value: the window reads it, and shows a new one through
// showSettings.
class TivSettingsPage : public TivPanelPage {
    Q_OBJECT
public:
    static constexpr int CaseCount = 4;

    explicit TivSettingsPage(QWidget *parent = nullptr);

    // The key combinations by the names on a Linux keyboard, in the order of TivKeyCombination's
    // values: the pop-up's entries.
    static QStringList keyNames();
    // A value as the page would show and keep it: a choice outside the page's own counts as the
    // nearest of them. What the window keeps while the page is not built yet.
    static Settings shownValue(const Settings &settings);

    const Settings &settings() const { return mSettings; }
    // Shows a value and keeps it. A choice outside the page's own counts as the nearest of them.
    // Raises keysShown and displayTimeChanged, not keysChosen or automaticToggled.
    void showSettings(const Settings &settings);

    // The radio buttons draw their circle's edge from the window colour; on the page's dark
    // frame in a dark appearance they are given a lighter one.
    void showAppearance(bool dark);

    TivShape *frame() const { return mFrame; }
    TivLabel *keysLabel() const { return mKeysLabel; }
    // The entries are in the order of TivKeyCombination's values.
    QComboBox *keysPopup() const { return mKeysPopup; }
    TivLabel *automaticLabel() const { return mAutomaticLabel; }
    TivSwitch *automaticSwitch() const { return mAutomaticSwitch; }
    TivLabel *caseLabel() const { return mCaseLabel; }
    // One radio button and one label per case mode, in the order of TivCaseMode's values; a
    // press on the label selects its button.
    QRadioButton *caseButton(int index) const { return mCaseButtons.at(std::size_t(index)); }
    TivLabel *caseButtonLabel(int index) const { return mCaseLabels.at(std::size_t(index)); }
    TivLabel *displayTimeLabel() const { return mDisplayTimeLabel; }
    // The display time in seconds, next to its slider.
    TivLabel *displayTimeValue() const { return mDisplayTimeValue; }
    TivSlider *displayTimeSlider() const { return mDisplayTimeSlider; }
    // The line between the settings and the editor.
    TivShape *divider() const { return mDivider; }
    TivLabel *textsLabel() const { return mTextsLabel; }
    TivLabel *textLabel() const { return mTextLabel; }
    TivIconButton *helpButton() const { return mHelp; }
    TivTextsEditor *editor() const { return mEditor; }

signals:
    // The key combination shown changed, by the user or by showSettings; an entry taken away by
    // a program gives a value outside the four.
    void keysShown(TivKeyCombination keys, const QString &name);
    // The pop-up's entry was changed (not by showSettings).
    void keysChosen();
    // The switch was clicked.
    void automaticToggled();
    // The display time is now this many quarter seconds.
    void displayTimeChanged(int quarters);
    // The help button was clicked.
    void helpChosen();

private:
    void keysChanged();
    void displayTimeMoved();

    Settings mSettings;
    TivShape *mFrame = nullptr;
    TivLabel *mKeysLabel = nullptr;
    QComboBox *mKeysPopup = nullptr;
    TivLabel *mAutomaticLabel = nullptr;
    TivSwitch *mAutomaticSwitch = nullptr;
    TivLabel *mCaseLabel = nullptr;
    std::array<QRadioButton *, CaseCount> mCaseButtons{};
    std::array<TivLabel *, CaseCount> mCaseLabels{};
    TivLabel *mDisplayTimeLabel = nullptr;
    TivLabel *mDisplayTimeValue = nullptr;
    TivSlider *mDisplayTimeSlider = nullptr;
    TivShape *mDivider = nullptr;
    TivLabel *mTextsLabel = nullptr;
    TivLabel *mTextLabel = nullptr;
    TivIconButton *mHelp = nullptr;
    TivTextsEditor *mEditor = nullptr;
};

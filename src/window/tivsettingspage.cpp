// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivsettingspage.h"

#include "controls/tiviconbutton.h"
#include "controls/tivslider.h"
#include "controls/tivswitch.h"
#include "strings/tivstrings.h"
#include "tivlabel.h"
#include "tivlistbox.h"
#include "tivshape.h"
#include "tivtextseditor.h"

#include <QComboBox>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalBlocker>

#include <algorithm>

using namespace TivPageKit;

TivSettingsPage::TivSettingsPage(QWidget *parent) : TivPanelPage(parent) {
    // The rounded frame is drawn behind the page's controls.
    mFrame = new TivShape(this);
    mFrame->setFillColor(rgb(0x383838));
    mFrame->setBorder(rgb(0x202020), 1);
    mFrame->setCorner(16);
    mAnchors.place(mFrame, 10, 30, 580, 360, LTRB);

    const QColor grey = rgb(0xCCCCCC);
    mKeysLabel = makeLabel(this, Cons_KeysSelection(), grey);
    mAnchors.place(mKeysLabel, 30, 45, 370, 20, LT);
    mKeysPopup = new QComboBox(this);
    // An entry's place is the combination's value.
    mKeysPopup->addItems(keyNames());
    mKeysPopup->setCurrentIndex(0);
    mAnchors.place(mKeysPopup, 410, 45, 160, 20, LT);

    mAutomaticLabel = makeLabel(this, Cons_ClearCopy(), grey);
    mAnchors.place(mAutomaticLabel, 30, 75, 488, 20, LT);
    mAutomaticSwitch = new TivSwitch(this);
    mAutomaticSwitch->setSpeed(100);
    mAutomaticSwitch->setOnColor(rgb(0x0080FF));
    mAutomaticSwitch->setOffColor(rgb(0x4C4C4C));
    mAnchors.place(mAutomaticSwitch, 530, 80, 40, 20, TR);

    mCaseLabel = makeLabel(this, Cons_SetCase(), grey);
    mAnchors.place(mCaseLabel, 30, 105, 488, 20, LT);
    const std::array<int, CaseCount> radioLeft{40, 130, 270, 410};
    const std::array<int, CaseCount> labelLeft{70, 160, 300, 440};
    const std::array<int, CaseCount> labelWidth{50, 100, 100, 140};
    const std::array<QString, CaseCount> caseTexts{TivStrings::LookupScoped("LabelCase", "Cons_No"),
                                                   Cons_Uppercase(), Cons_Lowercase(),
                                                   Cons_Titlecase()};
    for (std::size_t i = 0; i < CaseCount; ++i) {
        mCaseButtons[i] = new QRadioButton(this);
        mCaseButtons[i]->setAutoFillBackground(false);
        mAnchors.place(mCaseButtons[i], radioLeft[i], 130, 20, 20, LT);
        mCaseLabels[i] = makeLabel(this, caseTexts[i], grey, i == 0 ? 0 : 11);
        mAnchors.place(mCaseLabels[i], labelLeft[i], 130, labelWidth[i], 20, LT);
    }
    mCaseButtons[0]->setChecked(true);

    mDisplayTimeLabel = makeLabel(this, Cons_DisplayTime(), grey);
    mAnchors.place(mDisplayTimeLabel, 30, 155, 350, 20, LT);
    mDisplayTimeValue = makeLabel(this, QStringLiteral("0.5 sec"), grey);
    mAnchors.place(mDisplayTimeValue, 385, 155, 80, 20, LT);
    mDisplayTimeSlider = new TivSlider(this);
    mDisplayTimeSlider->setValue(2);
    mDisplayTimeSlider->setMinimum(1);
    mDisplayTimeSlider->setMaximum(20);
    mAnchors.place(mDisplayTimeSlider, 470, 158, 100, 18, LT);

    mDivider = new TivShape(this);
    mDivider->setFillColor(rgb(0x666666));
    mAnchors.place(mDivider, 12, 187, 576, 1, LT);

    mTextsLabel = makeLabel(this, Cons_PredefinedTextsConfig(), grey);
    mAnchors.place(mTextsLabel, 30, 200, 280, 20, LT);
    mTextLabel = makeLabel(this, Cons_DefaultText(), grey);
    mAnchors.place(mTextLabel, 320, 200, 220, 20, LT);
    mHelp = makeIconButton(this, TivIcon::Help, false, rgb(0x0080FF), true);
    mHelp->setToolTip(Cons_HelpTexts());
    mAnchors.place(mHelp, 554, 202, 16, 16, TR);

    // The list at 30, 225 (280 × 155) and the text area at 320, 225 (250 × 155).
    mEditor = new TivTextsEditor(this);
    mAnchors.place(mEditor, 30, 225, 540, 155, LT);

    // Screen readers name each control by the label beside it (the radio buttons have no text
    // of their own), and Tab follows the reading order: line by line, left to right.
    nameByLabel(mKeysPopup, mKeysLabel);
    nameByLabel(mAutomaticSwitch, mAutomaticLabel);
    for (std::size_t i = 0; i < CaseCount; ++i)
        nameByLabel(mCaseButtons[i], mCaseLabels[i]);
    nameByLabel(mDisplayTimeSlider, mDisplayTimeLabel);
    nameByLabel(mEditor->list(), mTextsLabel);
    nameByLabel(mEditor->textArea(), mTextLabel);
    QList<QWidget *> order{mKeysPopup, mAutomaticSwitch};
    for (QRadioButton *button : mCaseButtons)
        order << button;
    order << mDisplayTimeSlider << mHelp << mEditor->list() << mEditor->textArea();
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    markFocus(mKeysPopup, 3);
    for (QRadioButton *button : mCaseButtons)
        markFocus(button);
    // The editor's box ends at the list's and the text area's edges.
    markFocus(mEditor->list(), 2, true);
    markFocus(mEditor->textArea(), 2, true);

    // Each control writes its change into the value.
    connect(mDisplayTimeSlider, &TivSlider::ValueChanged, this, &TivSettingsPage::displayTimeMoved);
    connect(mKeysPopup, &QComboBox::currentIndexChanged, this, [this] {
        keysChanged();
        emit keysChosen();
    });
    connect(mAutomaticSwitch, &TivSwitch::Action, this, [this] {
        mSettings.automatic = mAutomaticSwitch->Value();
        emit automaticToggled();
    });
    for (std::size_t i = 0; i < CaseCount; ++i) {
        connect(mCaseButtons[i], &QRadioButton::toggled, this, [this, i](bool checked) {
            if (checked)
                mSettings.caseMode = static_cast<TivCaseMode>(i);
        });
        connect(mCaseLabels[i], &TivLabel::MouseDown, this,
                [this, i] { mCaseButtons[i]->setChecked(true); });
    }
    connect(mHelp, &TivIconButton::Action, this, &TivSettingsPage::helpChosen);
}

QStringList TivSettingsPage::keyNames() {
    return {QStringLiteral("alt+shift"), QStringLiteral("super+shift"),
            QStringLiteral("ctrl+shift"), QStringLiteral("ctrl+alt")};
}

Settings TivSettingsPage::shownValue(const Settings &settings) {
    Settings shown = settings;
    shown.caseMode =
        static_cast<TivCaseMode>(std::clamp(static_cast<int>(settings.caseMode), 0, CaseCount - 1));
    shown.keys = static_cast<TivKeyCombination>(
        std::clamp(static_cast<int>(settings.keys), 0, int(keyNames().size()) - 1));
    return shown;
}

void TivSettingsPage::showSettings(const Settings &settings) {
    mSettings = shownValue(settings);
    // A program may have taken entries away from the pop-up.
    mSettings.keys = static_cast<TivKeyCombination>(
        std::clamp(static_cast<int>(mSettings.keys), 0, std::max(0, mKeysPopup->count() - 1)));
    // The controls show the value; their handlers write the same value back.
    mAutomaticSwitch->setValue(mSettings.automatic);
    mCaseButtons[static_cast<std::size_t>(mSettings.caseMode)]->setChecked(true);
    mDisplayTimeSlider->setValue(mSettings.displayTime);
    {
        // The pop-up announces nothing when its entry is selected again, so its change
        // handler's work runs here once, explicitly.
        const QSignalBlocker quiet(mKeysPopup);
        mKeysPopup->setCurrentIndex(static_cast<int>(mSettings.keys));
    }
    keysChanged();
}

void TivSettingsPage::showAppearance(bool dark) {
    QPalette radioPalette; // sets only the roles given, inherits the others
    if (dark)
        radioPalette.setColor(QPalette::Window, QColor(176, 176, 176));
    for (QRadioButton *radio : mCaseButtons)
        radio->setPalette(radioPalette);
}

void TivSettingsPage::keysChanged() {
    // Without an entry (only a program can take it away) the combination stays the one chosen
    // last.
    const int index = mKeysPopup->currentIndex();
    if (index >= 0)
        mSettings.keys = static_cast<TivKeyCombination>(index);
    emit keysShown(static_cast<TivKeyCombination>(index), mKeysPopup->currentText());
}

void TivSettingsPage::displayTimeMoved() {
    const int value = mDisplayTimeSlider->Value();
    mSettings.displayTime = value;
    const int shown = std::max(2, value);
    mDisplayTimeValue->setText(TivStrings::NumberLocale().toString(shown * 0.25, 'f', 2) +
                               QLatin1Char(' ') + Cons_Sec());
    // A screen reader reads the time as shown, not the slider's step.
    mDisplayTimeSlider->setValueText(mDisplayTimeValue->text());
    emit displayTimeChanged(value);
}

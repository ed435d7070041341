// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QtGlobal>

#include <memory>
#include <vector>

class QSocketNotifier;
struct xcb_connection_t;

// Counts the ordinary presses of the whole desktop (keys other than modifiers, and pointer
// buttons, since a click with modifiers held is a shortcut too) from XInput 2 raw events on the
// root window, and notes the count when modifier keys begin to be held. Raw events need no grab
// and no focus, and they leave every other program's input alone. The listener has an X
// connection of its own, so Qt's own XInput selections stay as Qt made them.
class TivX11RawKeys : public QObject {
public:
    // Connects to the display Qt uses (`displayName`, or $DISPLAY when null). available() tells
    // whether the server offers XInput 2 raw events.
    explicit TivX11RawKeys(const char *displayName, QObject *parent = nullptr);
    ~TivX11RawKeys() override;

    bool available() const { return mConnection != nullptr; }
    // Ordinary presses so far. Asks the server first (one round trip), so that every press
    // it handled before this call is counted.
    quint64 presses();
    // presses() as it stood when the first of the modifier keys held now went down; 0 when none
    // is held. Answers from the events read so far.
    quint64 pressesBeforeModifiers() const;

private:
    void readModifierKeys();
    void key(quint32 code, bool press);
    // Takes every event that has arrived; false when the connection broke.
    bool drain();
    void close();

    xcb_connection_t *mConnection = nullptr;
    QSocketNotifier *mNotifier = nullptr;
    quint8 mInputOpcode = 0;
    quint64 mPresses = 0;
    quint64 mPressesBeforeModifiers = 0;
    // Modifier keys down now, by key code; a key held since before the listener started is
    // not known until it comes up.
    std::vector<bool> mModifierDown = std::vector<bool>(256, false);
    int mModifiersDown = 0;
    // Key codes bound to a modifier (Shift, Lock, Control, Mod1 to Mod5), indexed by key code.
    std::vector<bool> mModifierKey = std::vector<bool>(256, false);
};

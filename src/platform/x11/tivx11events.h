// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/tivplatform.h"

#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>

// Tells the program, without polling, when the modifier keys or the clipboard's owner change.
//
// It has a connection of its own to the X server and listens there for XKB state notifications
// (modifier changes, whichever program has the focus) and XFixes notifications about the
// CLIPBOARD selection (a new owner, or the owner gone). It keeps the modifier state it was last
// told, so reading it costs no round trip. A new owner that is one of this program's own windows
// (its own writes) is not reported. While nothing happens, it costs nothing: the process sleeps
// in the event loop until the X server sends something.
//
// Clipboard notices are reported at most once every ClipboardPeriodMs, the key watcher's own
// period (a watcher that polled would not see them more often): a program that takes the
// clipboard hundreds of times a second gets the first notice of its burst reported at once and
// each period's others once at its end, so the last copy is always reported. Changes of the
// keys are reported at once.
class TivX11Events : public QObject {
public:
    static constexpr int ClipboardPeriodMs = 75;

    // Connects to `displayName`, or to the display Qt uses when it is empty.
    explicit TivX11Events(const QByteArray &displayName = QByteArray(), QObject *parent = nullptr);
    ~TivX11Events() override;

    // False when the display, or its XKB or XFixes extension, cannot be reached.
    bool isValid() const;

    // Called from the event loop after every reported change.
    void setOnChange(std::function<void()> onChange);

    // The modifier keys as the last notification left them.
    TivModifiers modifiers() const;

private:
    void readEvents();

    struct Private;
    std::unique_ptr<Private> d;
};

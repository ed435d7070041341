// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/tivclipboardreader.h"

#include <QObject>

// Reads through QClipboard, on any platform: the reader where the platform has none of its own,
// and the one the X11 reader hands this program's own copies to (Qt serves them without asking
// the X server). Qt cannot be told to wait less for a clipboard owner, so a read that came back
// empty after the timeout or later counts as timed out; the caller then waits for the next
// change (QClipboard::changed) before asking again. A text over the limits' cap is too large, as
// with every other backend, although Qt has read it by then.
class TivQtClipboardReader : public TivClipboardReader {
public:
    TivQtClipboardReader();

    QString backendName() const override { return QStringLiteral("qt"); }
    quint64 changeCount() override { return mChanges; }
    TivClipboardContent read(int timeoutMs) override;
    bool ownsClipboard() override;

private:
    QObject mContext;
    quint64 mChanges = 0;
};

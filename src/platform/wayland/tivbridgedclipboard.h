// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/tivclipboardreader.h"

#include <memory>

// The clipboard of a Wayland session followed both ways: through the compositor's data-control
// protocol, and through XWayland's own clipboard. Compositors hand a copy made in an X11 program
// to Wayland programs only as they choose (KDE Plasma only while an X11 window is active), so a
// copy that stays on the X11 side is seen there, and every write goes to both sides: Wayland and
// X11 programs paste the same plain text.
//
// A copy that the compositor hands across shows as a change on each side, with the same text;
// the watcher converts a text only when it differs from the last one it saw, so one copy is
// converted once. What is read is the side that changed last.
class TivBridgedClipboard : public TivClipboardReader {
public:
    TivBridgedClipboard(std::unique_ptr<TivClipboardReader> wayland,
                        std::unique_ptr<TivClipboardReader> x11);
    ~TivBridgedClipboard() override;

    QString backendName() const override { return QStringLiteral("wayland+x11"); }
    quint64 changeCount() override;
    void watchChanges(std::function<void()> onChange) override;
    bool readUnderWay() override;
    TivClipboardContent read(int timeoutMs) override;
    bool writePlainText(const QString &text) override;
    bool holdsOwnWrite() override;
    bool ownsClipboard() override;

private:
    TivClipboardReader &latest() const;

    std::unique_ptr<TivClipboardReader> mWayland;
    std::unique_ptr<TivClipboardReader> mX11;
    quint64 mWaylandCount = 0;
    quint64 mX11Count = 0;
    quint64 mCount = 0;
    quint64 mX11AtWrite = 0; // the X11 side's count right after our last write
    bool mX11Latest = false; // the last change was on the X11 side
    bool mWroteX11 = false;  // the last write went to the X11 side too
};

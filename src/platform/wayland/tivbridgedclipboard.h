// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/tivclipboardreader.h"

#include <functional>
#include <memory>
#include <optional>

// The clipboard of a Wayland session followed both ways: through the compositor's data-control
// protocol, and through XWayland's own clipboard. Compositors hand a copy made in an X11 program
// to Wayland programs only as they choose (KDE Plasma only while an X11 window is active), so a
// copy that stays on the X11 side is seen there, and a write after such a copy goes to both
// sides: Wayland and X11 programs paste the same plain text.
//
// One copy is one change, however many ways it is seen: the compositor hands every Wayland copy
// to X11 programs by taking the X11 clipboard itself, and such an X11 change is the Wayland
// side's (never read there, where it would come from the same owner the long way round). What
// is read is the side that changed last.
class TivBridgedClipboard : public TivClipboardReader {
public:
    // `compositorHoldsX11` tells whether the X11 clipboard's owner now is the compositor's
    // handing over of a Wayland copy (by default, through TivX11ClipboardOwner).
    TivBridgedClipboard(std::unique_ptr<TivClipboardReader> wayland,
                        std::unique_ptr<TivClipboardReader> x11,
                        std::function<bool()> compositorHoldsX11 = nullptr);
    ~TivBridgedClipboard() override;

    QString backendName() const override { return QStringLiteral("wayland+x11"); }
    quint64 changeCount() override;
    void watchChanges(std::function<void()> onChange) override;
    bool readUnderWay() override;
    // The Wayland side's notices come on a thread of their own; the X11 side's are looked at
    // whenever the change count is asked for.
    quint64 askCatchUp() override { return mWayland->askCatchUp(); }
    bool caughtUp(quint64 ticket, int waitMs) override {
        return mWayland->caughtUp(ticket, waitMs);
    }
    TivClipboardContent read(int timeoutMs) override;
    bool writePlainText(const QString &text) override;
    bool holdsOwnWrite() override;
    bool ownsClipboard() override;
    // The whole content goes through data-control while the copy is the Wayland side's; an X11
    // program's copy is left to the toolkit's (X11) clipboard.
    bool handlesEveryForm() const override { return !mX11Latest; }
    bool readEveryForm(int answerMs, int budgetMs, std::vector<TivClipboardForm> &forms,
                       QStringList &leftOut) override;
    bool writeEveryForm(std::vector<TivClipboardForm> forms) override;

private:
    TivClipboardReader &latest() const;
    void wrote();

    std::unique_ptr<TivClipboardReader> mWayland;
    std::unique_ptr<TivClipboardReader> mX11;
    std::function<bool()> mCompositorHoldsX11;
    quint64 mWaylandCount = 0;
    quint64 mX11Count = 0;
    quint64 mCount = 0;
    bool mX11Latest = false;         // the last change was an X11 program's copy
    bool mX11CopySinceWrite = false; // an X11 program copied since our last write
    // Our last write to the X11 side, while the compositor may still take that side over for
    // the same write made through Wayland (see writePlainText).
    std::optional<QString> mX11Write;
};

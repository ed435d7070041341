// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/tivclipboardreader.h"

#include <QByteArray>
#include <QObject>

#include <memory>

// The clipboard of a Wayland session, through the compositor's data-control protocol
// (ext_data_control_manager_v1 where the compositor has it, zwlr_data_control_manager_v1 of
// wlroots compositors and KWin otherwise). A data-control client sees every copy made in any
// program, without having the keyboard focus, and may replace the clipboard at any time; an
// ordinary client (the window, which runs through XWayland) sees neither.
//
// All Wayland traffic runs on a thread of its own, over a connection of its own: the window's
// thread never waits for the compositor or for another program. That thread follows the
// selection, reads an offer through a pipe when asked (text/plain;charset=utf-8, then
// text/plain, or text/html when there is no plain text), and serves the text this program
// wrote to every program that pastes it.
//
// read() waits for the answer at most windowWait() (50 ms unless set). A read that takes longer
// goes on in the background, within the same limits as the X11 reader (each answer within the
// timeout given, the whole read within the total timeout, at most maxBytes), and read() reports
// it as timed out. When such a late read then finds text, the change count moves and changed()
// is emitted, so that the next read returns it at once.
class TivWaylandClipboard : public QObject, public TivClipboardReader {
    Q_OBJECT
public:
    // Connects to the compositor of `socketName`, or of WAYLAND_DISPLAY when it is empty.
    explicit TivWaylandClipboard(const QByteArray &socketName = QByteArray());
    ~TivWaylandClipboard() override;
    TivWaylandClipboard(const TivWaylandClipboard &) = delete;
    TivWaylandClipboard &operator=(const TivWaylandClipboard &) = delete;

    // False when the compositor cannot be reached, offers no data-control manager or no seat,
    // or has gone away since.
    bool isValid() const;
    // The data-control manager in use ("ext_data_control_manager_v1" or
    // "zwlr_data_control_manager_v1"); empty when there is none.
    QString protocolName() const;

    QString backendName() const override { return QStringLiteral("wayland"); }
    quint64 changeCount() override;
    // Every change counts: the window, an X11 client, does not see the compositor's clipboard.
    void watchChanges(std::function<void()> onChange) override;
    TivClipboardContent read(int timeoutMs) override;
    bool readUnderWay() override;
    // Makes this program the clipboard's owner with `text` as its only content, offered as
    // plain text. False when the compositor cannot be reached.
    bool writePlainText(const QString &text) override;

    // The largest text accepted, in bytes as the owner sends it (default 256 MiB).
    void setMaxBytes(qint64 bytes);
    // The longest a whole read may take, however steadily the data comes (default 10 s).
    void setTotalTimeout(int ms);
    // How long read() waits for an answer before leaving the read to the background.
    void setWindowWait(int ms);
    int windowWait() const;

signals:
    // The clipboard may have changed (the same moments the change count moves). Emitted on the
    // clipboard's own thread; connect with a queued or automatic connection.
    void changed();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

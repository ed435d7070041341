// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/tivclipboardreader.h"
#include "tivwaylandsource.h"

#include <QByteArray>
#include <QObject>

#include <memory>
#include <vector>

// The clipboard of a Wayland session, through the compositor's data-control protocol. A
// data-control client sees every copy made in any program, without having the keyboard focus,
// and may replace the clipboard at any time; an ordinary client (the window, which runs through
// XWayland) sees neither.
//
// All Wayland traffic runs on a thread of its own, over a connection of its own
// (tivwaylandconnection.h): the window's thread never waits for the compositor or for another
// program. That thread follows the selection (tivwaylandoffer.h), reads it through a pipe when
// asked (tivwaylandread.h), and serves what this program copied to every program that pastes it
// (tivwaylandsource.h). The mailbox between the two threads (tivclipboardmailbox.h) says how
// long read() waits, how reads are joined and coalesced, and how a late result counts as a
// change; changed() is emitted then too.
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
    // A round trip to the compositor on the clipboard's thread: the compositor answers it after
    // every event it sent before, so once the answer is handled, so is the selection event of
    // any copy made before the ask (one still queued, or on its way through the socket).
    quint64 askCatchUp() override;
    bool caughtUp(quint64 ticket, int waitMs) override;
    void prepareWith(std::function<void(TivClipboardContent &)> prepare) override;
    // Makes this program the clipboard's owner with `text` as its only content, offered as
    // plain text. Without the compositor, the toolkit's (XWayland's) clipboard is written.
    bool writePlainText(const QString &text) override;
    // Makes this program the clipboard's owner with these forms, exactly; what a program
    // pasting one of them gets. False when the compositor cannot be reached.
    bool writeForms(std::vector<TivWaylandForm> forms);
    // Ours from a write until another program copies.
    bool ownsClipboard() override;

    // The whole content, for undo: every type of the offer read at once on the clipboard's
    // thread, while the calling thread waits at most the budget (the owner must still hold the
    // copy when it is read).
    bool handlesEveryForm() const override { return true; }
    bool readEveryForm(int answerMs, int budgetMs, std::vector<TivClipboardForm> &forms,
                       QStringList &leftOut) override;
    bool writeEveryForm(std::vector<TivClipboardForm> forms) override;

signals:
    // The clipboard may have changed (the same moments the change count moves), or a read that
    // read() stopped waiting for has ended without a result. Emitted on the clipboard's own
    // thread; connect with a queued or automatic connection.
    void changed();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

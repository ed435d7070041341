// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/tivclipboardreader.h"

#include <QByteArray>

#include <functional>
#include <memory>

// Reads the CLIPBOARD selection over a connection of its own to the X server, so that it can
// stop waiting for an owner that does not answer (Qt's own reader waits five seconds and cannot
// be told otherwise). It asks for TARGETS, then for the best text form (UTF8_STRING,
// text/plain;charset=utf-8, STRING, text/plain) or for text/html, and takes large data in the
// INCR protocol. Every answer of the owner must come within the timeout; a whole read also has
// an overall limit. XFixes tells it when the clipboard gets a new owner or loses its owner.
//
// Only well-formed answers count: text is 8-bit data of a text type, a list of targets is 32-bit
// atoms (a malformed list makes it ask for UTF8_STRING, then STRING). The size cap is checked on
// every piece it reads, whatever size the owner announced, and data over the cap is given back at
// once; the overall limit is checked on every INCR piece, however quickly the pieces come.
//
// Reads from another program run on a thread of their own, over a second connection, so that
// the window's thread never waits for another program; the mailbox between the two
// (tivclipboardmailbox.h) says how long read() waits, how reads are joined and coalesced, and how
// a late result counts as a change. Destroying the reader abandons a read going on.
//
// When this program itself owns the clipboard, the text comes from Qt directly: asking our own
// window through the X server would wait for the window's event loop. Writes go through Qt's
// clipboard too, with a fresh time and, when the X server refuses them, again.
class TivX11Clipboard : public TivClipboardReader {
public:
    // Writes the X server refuses are tried again this often in all.
    static constexpr int WriteAttempts = 4;

    // Connects to `displayName`, or to the display Qt uses when it is empty.
    explicit TivX11Clipboard(const QByteArray &displayName = QByteArray());
    ~TivX11Clipboard() override;
    TivX11Clipboard(const TivX11Clipboard &) = delete;
    TivX11Clipboard &operator=(const TivX11Clipboard &) = delete;

    // False when the display or its XFixes extension cannot be reached.
    bool isValid() const;

    QString backendName() const override { return QStringLiteral("x11"); }
    quint64 changeCount() override;
    TivClipboardContent read(int timeoutMs) override;
    bool readUnderWay() override;
    void prepareWith(std::function<void(TivClipboardContent &)> prepare) override;
    bool writePlainText(const QString &text) override;
    bool holdsOwnWrite() override;
    bool ownsClipboard() override;
    void watchChanges(std::function<void()> onChange) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

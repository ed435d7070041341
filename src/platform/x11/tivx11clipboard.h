#pragma once

#include "platform/tivclipboardreader.h"

#include <QByteArray>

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
// When this program itself owns the clipboard, the text comes from Qt directly: asking our own
// window through the X server would wait for the event loop this read is blocking.
class TivX11Clipboard : public TivClipboardReader {
public:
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
    bool holdsOwnWrite() override;
    bool ownsClipboard() override;
    void prepareWrite() override;

    // The largest text accepted, in bytes as the owner sends it (default 256 MiB); more is "too
    // large".
    void setMaxBytes(qint64 bytes);
    // The longest a whole read may take, however steadily the data comes (default 10 s); a read
    // that reaches it has "timed out".
    void setTotalTimeout(int ms);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivqtclipboardreader.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>

namespace {
// The length of a text's UTF-8, counted without making it.
qint64 utf8Size(const QString &text) {
    qint64 size = 0;
    const QChar *c = text.constData();
    const QChar *const end = c + text.size();
    for (; c != end; ++c) {
        const char16_t u = c->unicode();
        if (u < 0x80)
            size += 1;
        else if (u < 0x800)
            size += 2;
        else if (QChar::isHighSurrogate(u) && c + 1 != end && (c + 1)->isLowSurrogate())
            size += 4, ++c;
        else
            size += 3;
    }
    return size;
}
} // namespace

TivQtClipboardReader::TivQtClipboardReader() {
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        QObject::connect(clipboard, &QClipboard::changed, &mContext, [this](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard)
                ++mChanges;
        });
    }
}

TivClipboardContent TivQtClipboardReader::read(int timeoutMs) {
    TivClipboardContent content;
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return content;
    QElapsedTimer elapsed;
    elapsed.start();
    if (const QMimeData *data = clipboard->mimeData(QClipboard::Clipboard)) {
        // Qt has taken the whole copy by now; a text over the cap is still left alone, as every
        // other backend leaves it. Its size is counted, not made: asking the toolkit for the
        // bytes of a text it holds as a string (this program's own write) would encode the whole
        // text once more.
        const auto overCap = [&](const QString &text) {
            return utf8Size(text) > limits().maxBytes;
        };
        content.data = data->text();
        if (overCap(content.data)) {
            content = TivClipboardContent();
            content.kind = TivClipboardContent::TooLarge;
            return content;
        }
        if (!content.data.isEmpty()) {
            content.kind = TivClipboardContent::PlainText;
            return content;
        }
        if (data->hasHtml()) {
            content.data = data->html();
            if (overCap(content.data)) {
                content = TivClipboardContent();
                content.kind = TivClipboardContent::TooLarge;
                return content;
            }
            if (!content.data.isEmpty()) {
                content.kind = TivClipboardContent::Html;
                return content;
            }
        }
    }
    content.data.clear();
    if (elapsed.elapsed() >= timeoutMs)
        content.kind = TivClipboardContent::TimedOut;
    return content;
}

bool TivQtClipboardReader::ownsClipboard() {
    QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard && clipboard->ownsClipboard();
}

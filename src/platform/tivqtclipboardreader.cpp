// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivqtclipboardreader.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>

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
        // other backend leaves it.
        const auto overCap = [&](const QString &mimeType) {
            return data->data(mimeType).size() > limits().maxBytes;
        };
        if (overCap(QStringLiteral("text/plain")) ||
            (!data->hasText() && overCap(QStringLiteral("text/html")))) {
            content.kind = TivClipboardContent::TooLarge;
            return content;
        }
        content.data = data->text();
        if (!content.data.isEmpty()) {
            content.kind = TivClipboardContent::PlainText;
            return content;
        }
        if (data->hasHtml()) {
            content.data = data->html();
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

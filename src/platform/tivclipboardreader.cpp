// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivclipboardreader.h"

#include "tivplatformlog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

TivClipboardReader::~TivClipboardReader() = default;

bool TivClipboardReader::writePlainText(const QString &text) {
    return writeThroughToolkit(text) && holdsOwnWrite();
}

bool TivClipboardReader::writeThroughToolkit(const QString &text) {
    // Without a GUI application (a test, a tool) there is no toolkit clipboard to ask for.
    QClipboard *clipboard = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                                ? QGuiApplication::clipboard()
                                : nullptr;
    if (!clipboard) {
        qCWarning(tivClipboard, "No clipboard to write to");
        return false;
    }
    auto *data = new QMimeData;
    data->setText(text);
    clipboard->setMimeData(data, QClipboard::Clipboard);
    return true;
}

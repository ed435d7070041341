// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivclipboardtext.h"

#include <QStringDecoder>

QString TivClipboardText::decodeHtml(const QByteArray &bytes) {
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
        QStringDecoder decoder(b[0] == 0xFF ? QStringConverter::Utf16LE
                                            : QStringConverter::Utf16BE);
        return decoder(bytes.mid(2));
    }
    if (n >= 2 && b[0] != 0 && b[1] == 0) {
        QStringDecoder decoder(QStringConverter::Utf16LE);
        return decoder(bytes);
    }
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        return QString::fromUtf8(bytes.constData() + 3, n - 3);
    return QString::fromUtf8(bytes);
}

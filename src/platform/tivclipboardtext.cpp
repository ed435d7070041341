// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivclipboardtext.h"

#include <QStringDecoder>

namespace TivClipboardText {

const QList<QByteArray> &plainForms() {
    static const QList<QByteArray> forms = {"UTF8_STRING", "text/plain;charset=utf-8", "STRING",
                                            "text/plain"};
    return forms;
}

QByteArray htmlForm() {
    return QByteArrayLiteral("text/html");
}

QList<QByteArray> choose(const QList<QByteArray> &offered) {
    QList<QByteArray> wanted;
    for (const QByteArray &form : plainForms()) {
        if (offered.contains(form)) {
            wanted.append(form);
            break;
        }
    }
    if (offered.contains(htmlForm()))
        wanted.append(htmlForm());
    return wanted;
}

QList<QByteArray> fallbackForms() {
    return {"UTF8_STRING", "STRING"};
}

std::optional<QStringConverter::Encoding> textEncoding(const QByteArray &form) {
    if (form == htmlForm())
        return std::nullopt;
    return form == "STRING" ? QStringConverter::Latin1 : QStringConverter::Utf8;
}

TivClipboardContent decode(const QByteArray &form, TivCappedBuffer &data, bool keepSource) {
    TivClipboardContent content;
    if (const std::optional<QStringConverter::Encoding> encoding = textEncoding(form)) {
        QByteArray bytes;
        content.data = data.takeText(*encoding, keepSource ? &bytes : nullptr);
        content.kind = TivClipboardContent::PlainText;
        if (keepSource) {
            if (bytes.isNull())
                content.source.text = content.data;
            else
                content.source.data = std::move(bytes);
        }
    } else {
        const QByteArray bytes = data.takeBytes();
        content.data = decodeHtml(bytes);
        content.kind = TivClipboardContent::Html;
        if (keepSource)
            content.source.data = bytes;
    }
    if (content.data.isEmpty())
        return TivClipboardContent();
    if (keepSource)
        content.source.mimeType = QString::fromLatin1(form);
    return content;
}

QString decodeHtml(const QByteArray &bytes) {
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
    // A <meta charset> (or http-equiv Content-Type) near the start names another encoding. As in
    // browsers, Latin-1 and ASCII are read as Windows-1252, and UTF-16 without a byte order mark
    // as UTF-8.
    QStringDecoder declared = QStringDecoder::decoderForHtml(bytes);
    if (declared.isValid()) {
        const QByteArray name = QByteArray(declared.name()).toUpper();
        if (name == "ISO-8859-1" || name == "US-ASCII" || name == "LATIN1") {
            QStringDecoder windows1252("windows-1252");
            if (windows1252.isValid())
                return windows1252(bytes);
        } else if (!name.startsWith("UTF-")) {
            return declared(bytes);
        }
    }
    return QString::fromUtf8(bytes);
}

} // namespace TivClipboardText

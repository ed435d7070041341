// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivrecords.h"

#include "config/tivconfig.h"

#include <QByteArray>

namespace TivRecords {

namespace {
constexpr QChar Separator = u'|';

// Base64 is decoded leniently: characters outside the alphabet are skipped. Bytes that are not
// valid UTF-8 come out as replacement characters.
QString decodeField(QStringView field) {
    return QString::fromUtf8(QByteArray::fromBase64(field.toLatin1()));
}

QString encodeField(const QString &field) {
    return QString::fromLatin1(field.toUtf8().toBase64());
}
} // namespace

QString KeyOfSlot(int n) {
    return QStringLiteral("Button") + QString::number(n);
}

QString Encode(const QString &name, const QString &text) {
    return encodeField(name) + Separator + encodeField(text);
}

QString DecodeName(const QString &stored) {
    const qsizetype bar = stored.indexOf(Separator);
    return decodeField(bar < 0 ? QStringView(stored) : QStringView(stored).left(bar));
}

QString DecodeText(const QString &stored) {
    const qsizetype bar = stored.indexOf(Separator);
    if (bar < 0)
        return QString();
    // Only the second field counts; anything after a further "|" is ignored.
    QStringView text = QStringView(stored).mid(bar + 1);
    const qsizetype end = text.indexOf(Separator);
    if (end >= 0)
        text = text.left(end);
    return decodeField(text);
}

bool IsUsable(const QString &decodedText) {
    return !decodedText.trimmed().isEmpty();
}

const std::array<Record, 3> &Defaults() {
    static const std::array<Record, 3> defaults{{
        {QStringLiteral("Mail body EN"),
         QStringLiteral(
             "Hello,\n\nThank you for your E-Mail.\n\n\n\nBest regards,\n<your name>\n")},
        {QStringLiteral("Mail-Nachricht DE"),
         QStringLiteral("Sehr geehrter Herr xx,\n\nVielen Dank f\u00fcr Ihre E-Mail.\n\n\n\n"
                        "Mit freundlichen Gr\u00fc\u00dfen\n<Ihr Name)\n")},
        {QStringLiteral("Corps de courrier FR"),
         QStringLiteral("Bonjour,\n\nMerci pour votre email.\n\n\n\nMeilleures salutations,\n"
                        "<votre nom>\n")},
    }};
    return defaults;
}

void StoreDefaults() {
    const auto &defaults = Defaults();
    for (std::size_t i = 0; i < defaults.size(); ++i)
        TivConfig::setValue(KeyOfSlot(int(i) + 1), Encode(defaults[i].name, defaults[i].text));
}

Record ReadSlot(int n) {
    const QString key = KeyOfSlot(n);
    if (!TivConfig::HasKey(key))
        return {};
    // A value of another kind is read in its text form; the empty value stays empty.
    const QString stored = TivConfig::Value(key).toString();
    return {DecodeName(stored), DecodeText(stored)};
}

} // namespace TivRecords

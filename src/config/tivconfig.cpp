#include "tivconfig.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

// The store: entries in insertion order, with an index from key to position so that a file with
// many entries is still read in linear time.
struct Store {
    QList<QPair<QString, QVariant>> entries;
    QHash<QString, qsizetype> index;
};

std::optional<Store> DicConfig;
std::optional<QString> myFile;
QString myVersionText;

constexpr QStringView KeyTag = u"<key>";
constexpr QStringView KeyEnd = u"</key>";

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

// The text after the first `open` of `segment` (up to a second `open`, if any), cut at the first
// `close`; nothing when the segment holds no `open`.
std::optional<QStringView> taggedText(QStringView segment, QStringView open, QStringView close) {
    const qsizetype at = segment.indexOf(open);
    if (at < 0)
        return std::nullopt;
    QStringView rest = segment.mid(at + open.size());
    const qsizetype again = rest.indexOf(open);
    if (again >= 0)
        rest = rest.left(again);
    const qsizetype end = rest.indexOf(close);
    if (end >= 0)
        rest = rest.left(end);
    return rest;
}

// Walks the file text once, calling `store(key, value)` for every entry in file order. Every
// search is bounded by the entry's own segment, so the whole walk stays linear in the text.
template <typename Store> void walkEntries(QStringView text, Store &&store) {
    // An entry without any value tag keeps the value found for the entry before it.
    QVariant value;
    qsizetype at = text.indexOf(KeyTag);
    while (at >= 0) {
        const qsizetype start = at + KeyTag.size();
        const qsizetype next = text.indexOf(KeyTag, start);
        const QStringView segment = text.mid(start, (next < 0 ? text.size() : next) - start);

        const qsizetype keyEnd = segment.indexOf(KeyEnd);
        const QStringView key = keyEnd < 0 ? segment : segment.left(keyEnd);

        // Each test that hits replaces what an earlier one found: the last hit wins.
        if (const auto number = taggedText(segment, u"<integer>", u"</integer>"))
            value = TivConfig::LeadingNumber(*number);
        if (const auto number = taggedText(segment, u"<double>", u"</double>"))
            value = TivConfig::LeadingNumber(*number);
        if (segment.contains(u"<true/>"))
            value = true;
        if (segment.contains(u"<false/>"))
            value = false;
        if (const auto string = taggedText(segment, u"<string>", u"</string>"))
            value = string->toString();

        store(key, value);
        at = next;
    }
}

// A number with the mask "#": the whole part in plain decimal digits, "-" when negative, no
// separators, no decimal point. Fractions are cut toward zero; zero is written "0".
QString formatWhole(double number) {
    if (std::isnan(number))
        return QStringLiteral("0");
    if (std::isinf(number))
        number = std::copysign(std::numeric_limits<double>::max(), number);
    const double whole = std::trunc(number);
    if (whole == 0)
        return QStringLiteral("0");
    return QString::number(whole, 'f', 0);
}

QString valueLine(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return QStringLiteral("  <integer>%1</integer>").arg(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
        return QStringLiteral("  <integer>%1</integer>").arg(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return QStringLiteral("  <double>") + formatWhole(value.toDouble()) +
               QStringLiteral("</double>");
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("  <true/>") : QStringLiteral("  <false/>");
    default:
        // Texts are written exactly as stored: no escaping, line breaks included.
        return QStringLiteral("  <string>") + value.toString() + QStringLiteral("</string>");
    }
}

// The comment line's text: the executable's name (cut at ".exe"), " version ", the version.
QString versionComment() {
    QString name;
    if (QCoreApplication::instance())
        name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const qsizetype exe = name.indexOf(QLatin1String(".exe"));
    if (exe >= 0)
        name.truncate(exe);
    return name + QStringLiteral(" version ") + myVersionText;
}

} // namespace

namespace TivConfig {

void Init(const std::optional<QString> &file) {
    DicConfig.emplace();
    if (file)
        myFile = *file;
}

void Read() {
    if (!DicConfig || !myFile)
        return;
    // Only a regular file is read; a folder, a device or a pipe in its place counts as absent,
    // and so does a file that cannot be opened or read to the end.
    if (!QFileInfo(*myFile).isFile())
        return;
    QFile file(*myFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return;
    file.close();

    const QString text = QString::fromUtf8(bytes); // invalid bytes become U+FFFD
    walkEntries(text,
                [](QStringView key, const QVariant &value) { setValue(key.toString(), value); });
}

bool Write() {
    if (!DicConfig || !myFile)
        return false;
    const QByteArray bytes = FileText().toUtf8();

    // The new text goes to a temporary file in the same folder, is flushed to disk, and only then
    // renamed over the old file. On any failure the temporary file is removed (QSaveFile discards
    // it when not committed) and the old file stays as it was.
    QSaveFile file(*myFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QVariant Value(const QString &key) {
    if (!DicConfig)
        return {};
    const auto found = DicConfig->index.constFind(key);
    if (found == DicConfig->index.constEnd())
        return {};
    return DicConfig->entries.at(*found).second;
}

void setValue(const QString &key, const QVariant &value) {
    if (!DicConfig)
        return;
    const auto found = DicConfig->index.constFind(key);
    if (found != DicConfig->index.constEnd()) {
        DicConfig->entries[*found].second = value; // replacing keeps the entry's place
        return;
    }
    DicConfig->index.insert(key, DicConfig->entries.size());
    DicConfig->entries.append({key, value});
}

bool HasKey(const QString &key) {
    return DicConfig && DicConfig->index.contains(key);
}

QStringList Keys() {
    QStringList keys;
    if (!DicConfig)
        return keys;
    keys.reserve(DicConfig->entries.size());
    for (const auto &entry : std::as_const(DicConfig->entries))
        keys.append(entry.first);
    return keys;
}

void SetVersionText(const QString &fullVersion) {
    myVersionText = fullVersion;
}

void Reset() {
    DicConfig.reset();
    myFile.reset();
    myVersionText.clear();
}

QString FileText() {
    if (!DicConfig)
        return {};
    QString text;
    text += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    text += QStringLiteral("<!--Morvane Software configuration file-->\n");
    text += QStringLiteral("<!--") + versionComment() + QStringLiteral("-->\n");
    text += QStringLiteral("<plist version=\"1.0\">\n");
    text += QStringLiteral("<dict>\n");
    for (const auto &[key, value] : std::as_const(DicConfig->entries)) {
        text += QStringLiteral("  <key>") + key + QStringLiteral("</key>\n");
        text += valueLine(value) + u'\n';
    }
    text += QStringLiteral("</dict>\n");
    text += QStringLiteral("</plist>\n");
    return text;
}

QList<QPair<QString, QVariant>> Parse(const QString &text) {
    QList<QPair<QString, QVariant>> entries;
    walkEntries(text, [&entries](QStringView key, const QVariant &value) {
        entries.append({key.toString(), value});
    });
    return entries;
}

double LeadingNumber(QStringView text) {
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < size && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Mantissa digits, without the sign (std::from_chars takes no "+").
    std::string digits;
    qsizetype intDigits = 0;
    qsizetype fracDigits = 0;
    // Decimal magnitude of the first non-zero digit, to tell overflow from underflow.
    qsizetype magnitude = 0;
    bool nonZeroSeen = false;
    while (i < size && isAsciiDigit(text[i])) {
        if (nonZeroSeen || text[i] != u'0') {
            nonZeroSeen = true;
            ++magnitude;
        }
        digits += char(text[i].unicode());
        ++intDigits;
        ++i;
    }
    if (i < size && text[i] == u'.' && i + 1 < size && isAsciiDigit(text[i + 1])) {
        digits += '.';
        ++i;
        while (i < size && isAsciiDigit(text[i])) {
            if (!nonZeroSeen) {
                if (text[i] != u'0')
                    nonZeroSeen = true;
                else
                    --magnitude;
            }
            digits += char(text[i].unicode());
            ++fracDigits;
            ++i;
        }
    }
    if (intDigits + fracDigits == 0 || !nonZeroSeen)
        return negative ? -0.0 : 0.0;

    // An exponent counts only when at least one digit follows the "e".
    qsizetype exponent = 0;
    if (i < size && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        bool negativeExponent = false;
        if (j < size && (text[j] == u'+' || text[j] == u'-')) {
            negativeExponent = text[j] == u'-';
            ++j;
        }
        if (j < size && isAsciiDigit(text[j])) {
            constexpr qsizetype ExponentCap = 1'000'000;
            while (j < size && isAsciiDigit(text[j])) {
                if (exponent < ExponentCap)
                    exponent = exponent * 10 + (text[j].unicode() - u'0');
                ++j;
            }
            if (negativeExponent)
                exponent = -exponent;
            digits += 'e';
            digits += std::to_string(exponent);
        }
    }

    double value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large for a double: the largest finite one; too small: zero.
        value = magnitude + exponent > 0 ? std::numeric_limits<double>::max() : 0.0;
    } else if (result.ec != std::errc()) {
        value = 0;
    }
    return negative ? -value : value;
}

} // namespace TivConfig

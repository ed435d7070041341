// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivconfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QRandomGenerator>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Why a read or a save was refused or failed: warnings are shown, the details of each read and
// save only when turned on (QT_LOGGING_RULES="tiv.config.info=true;tiv.config.debug=true").
Q_LOGGING_CATEGORY(lcConfig, "tiv.config", QtWarningMsg)

namespace {

// The store: entries in insertion order, with an index from key to position so that a file with
// many entries is still read in linear time.
struct Store {
    QList<QPair<QString, QVariant>> entries;
    QHash<QString, qsizetype> index;
};

std::optional<Store> DicConfig;
std::optional<QString> gConfigFile;
QString gVersionText;

// One descriptor kept back from the start for the save: a program that has run out of them (a
// flood of connections, a leak) still saves its settings when it quits.
class DescriptorReserve {
public:
    void take() {
        if (mFd < 0)
            mFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    }
    // Hands the descriptor back to the system for the duration of `work`.
    template <typename Work> auto spend(Work &&work) {
        const bool held = mFd >= 0;
        if (held) {
            ::close(mFd);
            mFd = -1;
        }
        auto result = work();
        if (held)
            take();
        return result;
    }

private:
    int mFd = -1;
};
DescriptorReserve gReserve;

TivConfig::ProblemReport gProblem;

void report(TivConfig::Problem kind, const QString &detail) {
    gProblem.kind = kind;
    gProblem.path = gConfigFile.value_or(QString());
    gProblem.detail = detail;
}

TivConfig::Problem problemOf(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return TivConfig::Problem::ReadOnly;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return TivConfig::Problem::Full;
    default:
        return TivConfig::Problem::Failed;
    }
}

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
    return name + QStringLiteral(" version ") + gVersionText;
}

// Temporary save files are "<file name>" + SaveMarker + six letters or digits, in the folder of
// the file they replace; nothing else carries that name.
constexpr char SaveMarker[] = ".tivsave-";
constexpr int SaveSuffixLength = 6;

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QString kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    if (S_ISCHR(mode))
        return QStringLiteral("a character device");
    if (S_ISBLK(mode))
        return QStringLiteral("a block device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("not a regular file");
}

// The regular file a save of `file` replaces: the path itself when it is a regular file or does
// not exist yet, the end of the link when it is a symbolic link to a regular file of the user's
// own. Anything else gives no target and the reason in `why`.
struct SaveTarget {
    QByteArray path; // encoded file name
    bool exists = false;
    mode_t mode = 0;
    off_t size = 0;
};

std::optional<SaveTarget> saveTarget(const QString &file, QString *why,
                                     TivConfig::Problem *kind = nullptr) {
    SaveTarget target;
    target.path = QFile::encodeName(file);
    struct stat info {};
    if (::lstat(target.path.constData(), &info) != 0) {
        const int error = errno;
        if (error == ENOENT)
            return target;
        *why = systemError(error);
        if (kind)
            *kind = problemOf(error);
        return std::nullopt;
    }
    if (S_ISREG(info.st_mode)) {
        target.exists = true;
        target.mode = info.st_mode;
        target.size = info.st_size;
        return target;
    }
    if (!S_ISLNK(info.st_mode)) {
        *why = QStringLiteral("the path is %1").arg(kindOf(info.st_mode));
        return std::nullopt;
    }
    char *resolved = ::realpath(target.path.constData(), nullptr);
    if (!resolved) {
        *why = QStringLiteral("the symbolic link leads nowhere (%1)").arg(systemError(errno));
        return std::nullopt;
    }
    target.path = QByteArray(resolved);
    std::free(resolved);
    if (::stat(target.path.constData(), &info) != 0) {
        *why = QStringLiteral("the symbolic link leads nowhere (%1)").arg(systemError(errno));
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        *why = QStringLiteral("the symbolic link leads to %1").arg(kindOf(info.st_mode));
        return std::nullopt;
    }
    if (info.st_uid != ::geteuid()) {
        *why = QStringLiteral("the symbolic link leads to a file of another user");
        return std::nullopt;
    }
    target.exists = true;
    target.mode = info.st_mode;
    target.size = info.st_size;
    return target;
}

QByteArray folderOf(const QByteArray &path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray &path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

bool writeAll(int fd, const QByteArray &bytes) {
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// Creates a new temporary save file beside `target`; returns its descriptor (or -1) and path.
int createSaveFile(const QByteArray &target, QByteArray *path) {
    static constexpr char Letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = target + SaveMarker;
        for (int i = 0; i < SaveSuffixLength; ++i)
            name += Letters[QRandomGenerator::global()->bounded(int(sizeof Letters - 1))];
        const int fd =
            ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            *path = name;
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

// Writes `bytes` to a new temporary file beside `target`, flushes it to disk and renames it over
// `target`. The old file is never opened for writing: it stays whole until the rename. A trial
// stops before the rename and removes the temporary file.
bool replaceFile(const SaveTarget &target, const QByteArray &bytes, bool trial = false) {
    QByteArray temporary;
    const int fd = createSaveFile(target.path, &temporary);
    if (fd < 0) {
        const int error = errno;
        qCWarning(lcConfig).noquote()
            << "Cannot create a file beside" << QFile::decodeName(target.path) << ":"
            << systemError(error);
        report(problemOf(error), systemError(error));
        return false;
    }
    // A file replaced keeps its permissions; a new one gets the usual ones (umask applies).
    bool done = !target.exists || ::fchmod(fd, target.mode & 0777) == 0;
    done = done && writeAll(fd, bytes) && (trial || ::fsync(fd) == 0);
    int error = done ? 0 : errno;
    if (::close(fd) != 0 && done) {
        done = false;
        error = errno;
    }
    if (trial) {
        ::unlink(temporary.constData());
        if (!done) {
            qCWarning(lcConfig).noquote()
                << "The settings could not be saved to" << QFile::decodeName(target.path) << ":"
                << systemError(error);
            report(problemOf(error), systemError(error));
        }
        return done;
    }
    if (done && ::rename(temporary.constData(), target.path.constData()) != 0) {
        done = false;
        error = errno;
    }
    if (!done) {
        ::unlink(temporary.constData());
        qCWarning(lcConfig).noquote()
            << "Cannot save" << QFile::decodeName(target.path) << ":" << systemError(error);
        report(problemOf(error), systemError(error));
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const int folder =
        ::open(folderOf(target.path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 || ::fsync(folder) != 0)
        qCWarning(lcConfig).noquote()
            << "Saved" << QFile::decodeName(target.path)
            << "but its folder may not be on disk yet:" << systemError(errno);
    if (folder >= 0)
        ::close(folder);
    qCDebug(lcConfig) << "Saved" << bytes.size() << "bytes to" << target.path;
    return true;
}

// Removes our own temporary save files for `target` from its folder.
void removeSaveFiles(const QByteArray &target) {
    const QString folder = QFile::decodeName(folderOf(target));
    // The name, the marker and the suffix of ASCII letters and digits, compared by hand: a
    // regular expression would bring in the expression compiler for good at every start.
    const QString prefix = QFile::decodeName(nameOf(target)) + QLatin1String(SaveMarker);
    const auto ours = [&prefix](const QString &name) {
        if (name.size() != prefix.size() + SaveSuffixLength || !name.startsWith(prefix))
            return false;
        for (qsizetype i = prefix.size(); i < name.size(); ++i) {
            const char16_t c = name.at(i).unicode();
            if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
                return false;
        }
        return true;
    };
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                     QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (!ours(name))
            continue;
        const QByteArray path = QFile::encodeName(QDir(folder).filePath(name));
        struct stat info {};
        if (::lstat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != ::geteuid())
            continue;
        if (::unlink(path.constData()) == 0)
            qCDebug(lcConfig) << "Removed the unfinished save" << path;
        else
            qCWarning(lcConfig) << "Cannot remove the unfinished save" << path << ":"
                                << systemError(errno);
    }
}

} // namespace

namespace TivConfig {

void Init(const std::optional<QString> &file) {
    DicConfig.emplace();
    if (file) {
        gConfigFile = *file;
        gReserve.take();
    }
}

void Read() {
    if (!DicConfig || !gConfigFile)
        return;
    // Only a regular file is read; a folder, a device or a pipe in its place counts as absent,
    // and so does a file that cannot be opened or read to the end.
    const QFileInfo info(*gConfigFile);
    if (info.isFile() && info.size() > MaxFileSize) {
        qCWarning(lcConfig).noquote() << "Not reading" << *gConfigFile << ":" << info.size()
                                      << "bytes is too large for a configuration file; the "
                                         "defaults stay and the file is left as it is";
        report(Problem::TooLarge, QStringLiteral("%1 bytes").arg(info.size()));
        return;
    }
    if (!info.isFile()) {
        if (info.exists() || info.isSymLink())
            qCWarning(lcConfig).noquote()
                << "Not reading" << *gConfigFile << ": not a regular file; the defaults stay";
        else
            qCDebug(lcConfig).noquote() << "No" << *gConfigFile << "yet; the defaults stay";
        return;
    }
    QFile file(*gConfigFile);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcConfig).noquote()
            << "Cannot open" << *gConfigFile << ":" << file.errorString() << "; the defaults stay";
        return;
    }
    // Read at most one byte more than allowed: a file that grew since it was looked at is
    // still not taken whole into memory.
    const QByteArray bytes = file.read(MaxFileSize + 1);
    if (bytes.size() > MaxFileSize) {
        qCWarning(lcConfig).noquote() << "Not reading" << *gConfigFile
                                      << ": too large for a configuration file; the defaults stay";
        report(Problem::TooLarge, QStringLiteral("over %1 bytes").arg(MaxFileSize));
        return;
    }
    if (file.error() != QFileDevice::NoError) {
        qCWarning(lcConfig).noquote()
            << "Cannot read" << *gConfigFile << ":" << file.errorString() << "; the defaults stay";
        return;
    }
    file.close();

    const QString text = QString::fromUtf8(bytes); // invalid bytes become U+FFFD
    walkEntries(text,
                [](QStringView key, const QVariant &value) { setValue(key.toString(), value); });
}

namespace {
bool save(bool trial) {
    QString why;
    Problem kind = Problem::NotAFile;
    const std::optional<SaveTarget> target = saveTarget(*gConfigFile, &why, &kind);
    if (!target) {
        qCWarning(lcConfig).noquote()
            << "Not saving the configuration to" << *gConfigFile << ":" << why;
        report(kind, why);
        return false;
    }
    if (target->size > MaxFileSize) {
        qCWarning(lcConfig).noquote()
            << "Not saving the configuration to" << *gConfigFile
            << ": the file there is too large to be one of ours and is left as it is";
        report(Problem::TooLarge, QStringLiteral("%1 bytes").arg(target->size));
        return false;
    }
    const QByteArray bytes = FileText().toUtf8();
    return gReserve.spend([&] { return replaceFile(*target, bytes, trial); });
}
} // namespace

ProblemReport LastProblem() {
    return gProblem;
}

bool Write() {
    if (!DicConfig || !gConfigFile) {
        // The program runs without a file when it could not make its folder (tiv.app says why).
        qCInfo(lcConfig, "No configuration file: the settings are not saved");
        return false;
    }
    // The new text goes to a temporary file in the target's folder, is flushed to disk, and only
    // then renamed over the old file. On any failure the temporary file is removed and the old
    // file stays as it was.
    return save(false);
}

bool CheckWritable() {
    if (!DicConfig || !gConfigFile)
        return false;
    return save(true);
}

void RemoveStaleSaveFiles() {
    if (!gConfigFile)
        return;
    const QByteArray path = QFile::encodeName(*gConfigFile);
    removeSaveFiles(path);
    // A save through a symbolic link works beside the file the link leads to.
    QString why;
    const std::optional<SaveTarget> target = saveTarget(*gConfigFile, &why);
    if (target && target->path != path)
        removeSaveFiles(target->path);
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
    gVersionText = fullVersion;
}

void Reset() {
    gProblem = {};
    DicConfig.reset();
    gConfigFile.reset();
    gVersionText.clear();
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

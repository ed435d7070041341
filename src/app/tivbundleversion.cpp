// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivbundleversion.h"
#include "tivapplog.h"

#include "config/tivconfig.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {
// The whole text of a regular file as UTF-8; empty when it is missing or cannot be read.
QString readText(const QString &path) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        qCWarning(tivApp).noquote() << "No bundle information at" << path << ": no version";
        return QString();
    }
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (file.error() != QFileDevice::NoError) {
        qCWarning(tivApp).noquote()
            << "Cannot read" << path << ":" << file.errorString() << "; no version";
        return QString();
    }
    return QString::fromUtf8(bytes);
}

QString bundleInfoPlist() {
    // The program lies in <prefix>/bin, its data in <prefix>/share/tiv-purlex (installed and in
    // the build tree alike).
    if (!QCoreApplication::instance())
        return QString();
    const QString folder = QCoreApplication::applicationDirPath();
    if (folder.isEmpty())
        return QString();
    return folder + QStringLiteral("/../share/tiv-purlex/Info.plist");
}
} // namespace

TivBundleVersion::TivBundleVersion() : TivBundleVersion(bundleInfoPlist()) {}

TivBundleVersion::TivBundleVersion(const QString &infoPlistPath) {
    // A missing or unreadable file leaves every property empty.
    parse(readText(infoPlistPath));
}

TivBundleVersion::TivBundleVersion(FromTextTag) {}

TivBundleVersion TivBundleVersion::FromText(const QString &text) {
    TivBundleVersion version{FromTextTag{}};
    version.parse(text);
    return version;
}

void TivBundleVersion::parse(const QString &text) {
    constexpr QStringView KeyTag = u"<key>";
    constexpr QStringView StringTag = u"<string>";
    const QStringView all(text);

    // Each "<key>" starts an entry that runs up to the next "<key>"; the text before the first one
    // is the header. Searches stay inside the entry, so the walk is linear in the text.
    qsizetype at = all.indexOf(KeyTag);
    while (at >= 0) {
        const qsizetype start = at + KeyTag.size();
        const qsizetype next = all.indexOf(KeyTag, start);
        const QStringView segment = all.mid(start, (next < 0 ? all.size() : next) - start);
        at = next;

        const qsizetype keyEnd = segment.indexOf(u"</key>");
        const QStringView key = keyEnd < 0 ? segment : segment.left(keyEnd);

        // Only text values count; any other kind gives the empty value.
        QStringView value;
        const qsizetype open = segment.indexOf(StringTag);
        if (open >= 0) {
            value = segment.mid(open + StringTag.size());
            const qsizetype close = value.indexOf(u"</string>");
            if (close >= 0)
                value = value.left(close);
        }

        if (key == u"CFBundleVersion") {
            // major.minor.patch.stage.build, or major.minor.patch.build.
            const QList<QStringView> fields = value.split(u'.');
            if (fields.size() == 5 || fields.size() == 4) {
                ShortVersion = (fields[0].toString() + u'.' + fields[1].toString()).trimmed();
                if (TivConfig::LeadingNumber(fields[2]) > 0)
                    ShortVersion += u'.' + fields[2].trimmed().toString();
                NonRelease = fields[fields.size() - 1].trimmed().toString();
            } else {
                NonRelease = value.trimmed().toString();
            }
        } else if (key == u"CFBundleShortVersionString") {
            if (!value.isEmpty() && ShortVersion.isEmpty())
                ShortVersion = value.trimmed().toString();
        }
    }

    if (!ShortVersion.isEmpty()) {
        FullVersion = ShortVersion + QStringLiteral(" (") + NonRelease + u')';
    } else if (!NonRelease.isEmpty()) {
        // Without a marketing version, the first two fields of the build number stand in.
        ShortVersion = NonRelease.split(u'.').mid(0, 2).join(u'.');
        FullVersion = NonRelease;
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the configuration reader, both as text (Parse) and as a file (Read),
// and checks what the reader promises: the store after Read holds each key the text yields once,
// with its last value; numbers are finite; what was read can be written and read back with the
// same keys.
#include "config/tivconfig.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QString>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

// Values compare by kind and content, so 2 (qint64) and 2.0 (double) differ.
bool sameValue(const QVariant &a, const QVariant &b) {
    return a.typeId() == b.typeId() && a == b;
}

const QString &scratchFile() {
    // Each run saves the file, and saving flushes it to disk: a memory file system (when there is
    // one) keeps that from dominating the run time.
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                 ? QStringLiteral("/dev/shm/fuzz_tivconfig-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/fuzz_tivconfig-XXXXXX"));
    static const QString path = dir.filePath(QStringLiteral("Configurations.plist"));
    return path;
}

void run(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);

    const auto entries = TivConfig::Parse(text);
    QHash<QString, QVariant> last;
    QStringList order;
    for (const auto &[key, value] : entries) {
        if (value.typeId() == QMetaType::Double)
            check(std::isfinite(value.toDouble()));
        if (!last.contains(key))
            order.append(key);
        last.insert(key, value);
    }
    check(std::isfinite(TivConfig::LeadingNumber(text)));

    const QString &path = scratchFile();
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        check(file.write(bytes) == bytes.size());
    }
    TivConfig::Reset();
    TivConfig::Init(path);
    TivConfig::Read();
    check(TivConfig::Keys() == order);
    for (const QString &key : order)
        check(sameValue(TivConfig::Value(key), last.value(key)));

    check(TivConfig::Write());
    TivConfig::Init();
    TivConfig::Read();
    check(TivConfig::Keys() == order);
    TivConfig::Reset();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // Qt sets up some state on first use; doing it here keeps it out of the leak checks.
    static const char warmUp[] = "<key>A</key><integer>1</integer><key>B</key><string>x</string>";
    run(reinterpret_cast<const uint8_t *>(warmUp), sizeof warmUp - 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    run(data, size);
    return 0;
}

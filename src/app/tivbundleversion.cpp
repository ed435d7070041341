#include "tivbundleversion.h"

// Placeholder until the reader is written.
TivBundleVersion::TivBundleVersion() = default;
TivBundleVersion::TivBundleVersion(const QString &) {}
TivBundleVersion::TivBundleVersion(FromTextTag) {}
TivBundleVersion TivBundleVersion::FromText(const QString &) {
    return TivBundleVersion(FromTextTag{});
}
void TivBundleVersion::parse(const QString &) {}

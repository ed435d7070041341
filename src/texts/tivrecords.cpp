#include "tivrecords.h"

// Placeholder until the records are written.
namespace TivRecords {
QString KeyOfSlot(int n) {
    return QStringLiteral("Button%1").arg(n);
}
QString Encode(const QString &, const QString &) {
    return {};
}
QString DecodeName(const QString &) {
    return {};
}
QString DecodeText(const QString &) {
    return {};
}
bool IsUsable(const QString &text) {
    return !text.trimmed().isEmpty();
}
const std::array<Record, 3> &Defaults() {
    static const std::array<Record, 3> defaults{};
    return defaults;
}
void StoreDefaults() {}
Record ReadSlot(int) {
    return {};
}
} // namespace TivRecords

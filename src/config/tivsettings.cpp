#include "tivsettings.h"

// Placeholder until the catalogue is written.
namespace TivSettings {
std::span<const Key> Keys() {
    return {};
}
const Key *Find(const QString &) {
    return nullptr;
}
bool ToBoolean(const QVariant &) {
    return false;
}
qint64 ToNumber(const QVariant &, double, double) {
    return 0;
}
bool ReadBoolean(const QString &) {
    return false;
}
qint64 ReadNumber(const QString &) {
    return 0;
}
void StoreDefaults() {}
} // namespace TivSettings

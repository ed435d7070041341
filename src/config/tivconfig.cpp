#include "tivconfig.h"

// Placeholder until the store is written.
namespace TivConfig {
void Init(const std::optional<QString> &) {}
void Read() {}
bool Write() {
    return false;
}
QVariant Value(const QString &) {
    return {};
}
void setValue(const QString &, const QVariant &) {}
bool HasKey(const QString &) {
    return false;
}
QStringList Keys() {
    return {};
}
void SetVersionText(const QString &) {}
void Reset() {}
QString FileText() {
    return {};
}
QList<QPair<QString, QVariant>> Parse(const QString &) {
    return {};
}
} // namespace TivConfig

#include "tivcase.h"

// Placeholder until the case changes are written.
namespace TivCase {
QString Upper(const QString &text) {
    return text.toUpper();
}
QString Lower(const QString &text) {
    return text.toLower();
}
QString Title(const QString &text) {
    return text;
}
QString Apply(int mode, const QString &text) {
    switch (mode) {
    case 1:
        return Upper(text);
    case 2:
        return Lower(text);
    case 3:
        return Title(text);
    default:
        return text;
    }
}
} // namespace TivCase

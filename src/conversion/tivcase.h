#pragma once

#include <QString>

// Case changes applied by the conversion: 0 none, 1 upper, 2 lower, 3 title case.
namespace TivCase {
QString Upper(const QString &text);
QString Lower(const QString &text);
QString Title(const QString &text);
QString Apply(int mode, const QString &text);
} // namespace TivCase

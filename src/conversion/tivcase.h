// SPDX-License-Identifier: GPL-3.0-or-later
// Clipboard conversion (src/conversion): the key-combination watcher and its scheduler, the
// conversion with its case changes and HTML-to-text step. Uses config (the stored choices) and
// platform.
#pragma once

#include "config/tivchoices.h"

#include <QString>

// Case changes applied by the conversion.
//
// All of them follow Unicode's full, locale-independent mappings ("ß" becomes "SS" in upper
// case, "İ" becomes "i̇" in lower case, a Greek capital sigma at the end of a word becomes "ς").
// Title case puts the first letter or digit of every word (Unicode word boundaries) in its
// title-case form and the rest of the word in lower case. Each runs in one pass over the text,
// so that very large clipboards are fine.
namespace TivCase {
QString Upper(const QString &text);
QString Lower(const QString &text);
QString Title(const QString &text);
// None, or a value outside the four, returns the text unchanged.
QString Apply(TivCaseMode mode, const QString &text);
} // namespace TivCase

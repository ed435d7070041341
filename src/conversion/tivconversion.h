// SPDX-License-Identifier: GPL-3.0-or-later
// Clipboard conversion (src/conversion): the key-combination watcher and its scheduler, the
// conversion with its case changes and HTML-to-text step. Uses config (the stored choices) and
// platform.
#pragma once

#include "conversion/tivcase.h"
#include "conversion/tivclipboard.h"

#include <QString>

#include <functional>

// The conversion of the clipboard into plain text with an optional case change.
class TivConversion {
public:
    // Reads the clipboard's text (or, with `justRead`, takes what the last read found without
    // asking again); when there is none, changes nothing and returns false. Otherwise applies
    // the case change, hands the result to `show`, writes it back as the clipboard's only,
    // plain-text content, calls `toTextPage` and returns true.
    static bool Convert(TivClipboard &clipboard, TivCaseMode caseMode,
                        const std::function<void(const QString &)> &show,
                        const std::function<void()> &toTextPage, bool justRead = false);
};

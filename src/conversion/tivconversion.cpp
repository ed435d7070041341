// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivconversion.h"

#include "conversion/tivcase.h"

bool TivConversion::Convert(TivClipboard &clipboard, TivCaseMode caseMode,
                            const std::function<void(const QString &)> &show,
                            const std::function<void()> &toTextPage, bool justRead) {
    std::optional<QString> text = justRead ? clipboard.lastRead() : clipboard.readText();
    if (!text)
        return false;
    // A large text's case change was made when it was read, away from the window's thread.
    const QString converted = clipboard.caseChanged(caseMode, *text);
    text.reset(); // the original is no longer needed; large texts are held once less
    if (show)
        show(converted);
    clipboard.writePlainText(converted);
    if (toTextPage)
        toTextPage();
    return true;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivconversion.h"

#include "conversion/tivcase.h"

bool TivConversion::Convert(TivClipboard &clipboard, TivCaseMode caseMode,
                            const std::function<void(const QString &)> &show,
                            const std::function<void()> &toTextPage) {
    std::optional<QString> text = clipboard.readText();
    if (!text)
        return false;
    const QString converted = TivCase::Apply(caseMode, *text);
    text.reset(); // the original is no longer needed; large texts are held once less
    if (show)
        show(converted);
    clipboard.writePlainText(converted);
    if (toTextPage)
        toTextPage();
    return true;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Interface texts (src/strings): the catalogue of the program's texts and their French
// defaults. Uses Qt only.
#pragma once

#include <QString>

// What the program tells the user when its configuration file cannot be saved or read. Each
// notice names the settings at stake and the file; looked up like the catalogue's texts, by key
// in the user's languages, with French built in.
namespace TivNoticeTexts {

// The settings of this run could not be saved to `file`, because...
QString NotSavedReadOnly(const QString &file); // ...its folder or the file may not be written
QString NotSavedFull(const QString &file);     // ...the disk is full
QString NotSavedNotAFile(const QString &file); // ...the path is not a plain file of the user's
QString NotSavedFailed(const QString &file);   // ...writing failed for another reason
// The file is far too large to be a configuration file: not read, not replaced.
QString FileTooLarge(const QString &file);

} // namespace TivNoticeTexts

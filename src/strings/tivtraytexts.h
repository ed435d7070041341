// SPDX-License-Identifier: GPL-3.0-or-later
// Interface texts (src/strings): the catalogue of the program's texts and their French
// defaults. Uses Qt only.
#pragma once

#include <QString>

// Interface texts of the tray icon's menu that the window's own texts do not already provide.
// Looked up like the catalogue's texts, by key in the user's languages, with French built in.
namespace TivTrayTexts {

// "Convertir maintenant": convert the clipboard now.
QString ConvertNow();
// "Conversion automatique": the check item of automatic conversion.
QString AutomaticConversion();
// "Lancer à l'ouverture de session": the check item that starts the program at login.
QString StartAtLogin();
// "Rétablir l'original": put back the clipboard as it was before the last conversion.
QString RestoreOriginal();

} // namespace TivTrayTexts

// SPDX-License-Identifier: GPL-3.0-or-later
// Interface texts (src/strings): the catalogue of the program's texts and their French
// defaults. Uses Qt only.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <span>

class QCoreApplication;

// The interface text catalogue. Each text is looked up by its key ("Main." + name) in the
// user's languages through Qt's translators each time it is used; without a translation the
// built-in French text is the answer.
namespace TivStrings {

struct Entry {
    const char *name;   // "Cons_Title"
    const char *key;    // "Main.Cons_Title", the translation id
    const char *french; // the built-in default, UTF-8; a line break is one line feed
};
// All entries, in catalogue order.
std::span<const Entry> Catalogue();

// Text of a catalogue name, e.g. Lookup("Cons_Title"). An unknown name gives an empty text.
QString Lookup(const char *name);
// Control-scoped lookup, "Main.<control>.<name>", falling back to the window-level key and
// then to the French text.
QString LookupScoped(const char *control, const char *name);

// The user's language list, most preferred first: the entries of LANGUAGE (separated by
// colons), then the locale that messages follow (LC_ALL, else LC_MESSAGES, else LANG). Entries
// are as the user wrote them ("de_CH.UTF-8", "es", "C").
QStringList UserLanguages();
// The first of `languages` ("de_CH.UTF-8", "de-CH", "de" style, most preferred first) that the
// program has texts in, as "de_CH" or "de" (language in lower case, then the territory if the
// entry names one); an empty text when it has none of them.
QString ShippedLocale(const QStringList &languages);
// The language the program speaks to this user, "fr", "en" or "de": that of
// ShippedLocale(UserLanguages()), French when the list holds none the program has. The window,
// Qt's own texts, --help and the spelling dictionary all follow it.
QString InterfaceLanguage();
// The same as a locale name with the user's territory where the chosen entry had one
// ("en_GB"), for choices finer than the language (the spelling dictionary).
QString InterfaceLocale();

// The locale the interface writes its numbers in ("1,25 sec" in French and German, "1.25 sec"
// in English): that of the language its texts are in now (with the territory the user's entry
// named, as InterfaceLocale() has it), French while no translation is installed. Not the
// session's number locale: a number must not read in another language than the words around it.
QLocale NumberLocale();
// A size in bytes as the interface writes it, in binary units and NumberLocale()'s number form:
// "256 Mio" in French, "256 MiB" in English and German, "1,5 Mio" for 1.5 MiB.
QString DataSize(qint64 bytes);

// Installs the translators of the first of `languages` that the program ships: its own texts
// (French needs none, as it is built in), and readies Qt's own (menus, dialog buttons, key names)
// for InstallQtTexts(). Any translator installed earlier by this module is removed first.
// Returns the language code now in use ("fr" for the built-in texts), or an empty text when none
// of the languages is known (the texts stay French, and so do Qt's).
QString InstallTranslators(const QStringList &languages);
// Installs Qt's own texts in the language InstallTranslators() chose, from the system's Qt
// translations where it has them (without them Qt speaks English); nothing once done. Called
// first by whatever shows Qt's texts (a text control's menu, the window's menu, a dialog, a
// screen reader's action names): a program at rest shows none, and Qt's file, consulted at each
// look-up of the program's own texts, would otherwise be read whole and kept.
void InstallQtTexts();
// The same for the user's language list, UserLanguages(); returns InterfaceLanguage().
QString InstallTranslators(QCoreApplication &app);
// Installs the translator of one language code ("en", "de"); false when there is none (tests).
bool InstallLanguage(const QString &code);
// Removes every translator installed by this module.
void RemoveTranslators();

} // namespace TivStrings

// One accessor per text, named as the texts are named everywhere else.
#define TIV_STRING(name)                                                                           \
    inline QString name() {                                                                        \
        return TivStrings::Lookup(#name);                                                          \
    }
TIV_STRING(Cons_Help)
TIV_STRING(Cons_Settings)
TIV_STRING(Cons_Title)
TIV_STRING(Cons_About)
TIV_STRING(Cons_Copyright)
TIV_STRING(Cons_AllRights)
TIV_STRING(Cons_Info)
TIV_STRING(Cons_Info1)
TIV_STRING(Cons_ClearCopy)
TIV_STRING(Cons_DisplayTime)
TIV_STRING(Cons_Sec)
TIV_STRING(Cons_SetCase)
TIV_STRING(Cons_No)
TIV_STRING(Cons_Uppercase)
TIV_STRING(Cons_Titlecase)
TIV_STRING(Cons_Lowercase)
TIV_STRING(Cons_KeysSelection)
TIV_STRING(Cons_Deleted)
TIV_STRING(Cons_DoubleKeysSelection)
TIV_STRING(Cons_DefaultText)
TIV_STRING(Cons_PredefinedTexts)
TIV_STRING(Cons_Copy)
TIV_STRING(Cons_Paste)
TIV_STRING(Cons_SelectAll)
TIV_STRING(Cons_Cut)
TIV_STRING(Cons_Delete)
TIV_STRING(Cons_Edit)
TIV_STRING(Cons_Preferences)
TIV_STRING(Cons_ButtonName)
TIV_STRING(Cons_QuitApp)
TIV_STRING(Cons_PredefinedTextsConfig)
TIV_STRING(Cons_NothingToConvert)
TIV_STRING(Cons_NoAnswer)
TIV_STRING(Cons_TooLarge)
TIV_STRING(Cons_Quit)
TIV_STRING(Cons_ClearClipboard)
TIV_STRING(Cons_HelpTexts)
TIV_STRING(Cons_Move)
TIV_STRING(Cons_AddToDictionary)
TIV_STRING(Cons_IgnoreWord)
TIV_STRING(Cons_NoName)
#undef TIV_STRING

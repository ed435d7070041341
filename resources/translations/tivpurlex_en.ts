<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="fr_FR">
<context>
    <name></name>
    <message id="Main.Cons_Help">
        <source>Aide</source>
        <translation>Help</translation>
    </message>
    <message id="Main.Cons_Settings">
        <source>Réglages</source>
        <translation>Settings</translation>
    </message>
    <message id="Main.Cons_Title">
        <source>Tiv Purlex</source>
        <translation>Tiv Purlex</translation>
    </message>
    <message id="Main.Cons_About">
        <source>A propos de Tiv Purlex</source>
        <translation>About Tiv Purlex</translation>
    </message>
    <message id="Main.Cons_Copyright">
        <source>© Morvane Software</source>
        <translation>© Morvane Software</translation>
    </message>
    <message id="Main.Cons_AllRights">
        <source>Logiciel libre sous licence GPL-3.0-or-later.</source>
        <translation>Free software under the GPL-3.0-or-later licence.</translation>
    </message>
    <message id="Main.Cons_Info">
        <source>Tiv Purlex convertit le contenu du presse-papiers en texte brut
et efface le formatage.</source>
        <translation>Tiv Purlex converts the contents of the clipboard to plain text
and removes the formatting.</translation>
    </message>
    <message id="Main.Cons_Info1">
        <source>Utilisez la combinaison des touches $$
pour convertir le texte et afficher cette fenêtre.</source>
        <translation>Use the key combination $$
to convert the text and show this window.</translation>
    </message>
    <message id="Main.Cons_ClearCopy">
        <source>Convertir automatiquement tous les textes copiés</source>
        <translation>Automatically convert every copied text</translation>
    </message>
    <message id="Main.Cons_DisplayTime">
        <source>Durée d'affichage après une conversion</source>
        <translation>Display time after a conversion</translation>
    </message>
    <message id="Main.Cons_Sec">
        <source>sec</source>
        <translation>sec</translation>
    </message>
    <message id="Main.Cons_SetCase">
        <source>Modifier les majuscules et les minuscules du texte converti</source>
        <translation>Change the upper and lower case of the converted text</translation>
    </message>
    <message id="Main.Cons_No">
        <source>Non</source>
        <translation>No</translation>
    </message>
    <message id="Main.Cons_Uppercase">
        <source>MAJUSCULE</source>
        <translation>UPPERCASE</translation>
    </message>
    <message id="Main.Cons_Titlecase">
        <source>Chaque 1er En Majuscule</source>
        <translation>Capitalize Each Word</translation>
    </message>
    <message id="Main.Cons_Lowercase">
        <source>minuscule</source>
        <translation>lowercase</translation>
    </message>
    <message id="Main.Cons_KeysSelection">
        <source>Sélection de la combinaison des touches</source>
        <translation>Choose the key combination</translation>
    </message>
    <message id="Main.Cons_Deleted">
        <source>Le contenu du presse-papiers a été supprimé</source>
        <translation>The contents of the clipboard have been deleted</translation>
    </message>
    <message id="Main.Cons_DoubleKeysSelection">
        <source>Appuyez deux fois sur la combinaison de touches pour afficher une page avec 15 boutons.

Pour chacun de ces boutons, vous pouvez définir un texte qui sera automatiquement copié dans le presse-papiers lors de la sélection du bouton.

Vous pouvez également modifier le nom des boutons directement dans cette liste.</source>
        <translation>Press the key combination twice to show a page with 15 buttons.

For each of these buttons you can set a text that is copied to the clipboard automatically when the button is chosen.

You can also change the names of the buttons directly in this list.</translation>
    </message>
    <message id="Main.Cons_DefaultText">
        <source>Texte par défaut</source>
        <translation>Default text</translation>
    </message>
    <message id="Main.Cons_PredefinedTexts">
        <source>Textes prédéfinis</source>
        <translation>Predefined texts</translation>
    </message>
    <message id="Main.Cons_Copy">
        <source>Copier</source>
        <translation>Copy</translation>
    </message>
    <message id="Main.Cons_Paste">
        <source>Coller</source>
        <translation>Paste</translation>
    </message>
    <message id="Main.Cons_SelectAll">
        <source>Tout sélectionner </source>
        <translation>Select All</translation>
    </message>
    <message id="Main.Cons_Cut">
        <source>Couper</source>
        <translation>Cut</translation>
    </message>
    <message id="Main.Cons_Delete">
        <source>Supprimer</source>
        <translation>Delete</translation>
    </message>
    <message id="Main.Cons_Edit">
        <source>Modifier</source>
        <translation>Edit</translation>
    </message>
    <message id="Main.Cons_Preferences">
        <source>Préférences...</source>
        <translation>Preferences...</translation>
    </message>
    <message id="Main.Cons_ButtonName">
        <source>Nom du bouton</source>
        <translation>Button name</translation>
    </message>
    <message id="Main.Cons_QuitApp">
        <source>Quitter l'application</source>
        <translation>Quit the application</translation>
    </message>
    <message id="Main.Cons_PredefinedTextsConfig">
        <source>Configuration des textes prédéfinis</source>
        <translation>Configure the predefined texts</translation>
    </message>
    <message id="Main.Cons_NothingToConvert">
        <source>Rien à convertir : le presse-papiers ne contient pas de texte.</source>
        <translation>Nothing to convert: the clipboard holds no text.</translation>
    </message>
    <message id="Main.Cons_NoAnswer">
        <source>Rien n'a été converti : le programme qui détient le presse-papiers n'a pas répondu.</source>
        <translation>Nothing was converted: the program holding the clipboard did not answer.</translation>
    </message>
    <message id="Main.Cons_TooLarge">
        <source>Rien n'a été converti : le texte copié est trop grand (plus de %1).</source>
        <translation>Nothing was converted: the copied text is too large (more than %1).</translation>
    </message>
    <message id="Main.Cons_Quit">
        <source>Quitter</source>
        <translation>Quit</translation>
    </message>
    <message id="Main.Cons_ClearClipboard">
        <source>Vider le presse-papiers</source>
        <translation>Clear the clipboard</translation>
    </message>
    <message id="Main.Cons_HelpTexts">
        <source>Aide sur les textes prédéfinis</source>
        <translation>Help on the predefined texts</translation>
    </message>
    <message id="Main.Cons_Move">
        <source>Déplacer</source>
        <translation>Move</translation>
    </message>
    <message id="Main.Cons_AddToDictionary">
        <source>Ajouter au dictionnaire</source>
        <translation>Add to dictionary</translation>
    </message>
    <message id="Main.Cons_IgnoreWord">
        <source>Ignorer</source>
        <translation>Ignore</translation>
    </message>
    <message id="Main.Cons_NoName">
        <source>Sans nom</source>
        <translation>Unnamed</translation>
    </message>
    <message id="Main.LabelCase.Cons_No">
        <source>Non</source>
        <translation>No</translation>
    </message>
    <message id="Tray.ConvertNow">
        <source>Convertir maintenant</source>
        <translation>Convert now</translation>
    </message>
    <message id="Tray.AutomaticConversion">
        <source>Conversion automatique</source>
        <translation>Automatic conversion</translation>
    </message>
    <message id="Tray.StartAtLogin">
        <source>Lancer à l'ouverture de session</source>
        <translation>Start at login</translation>
    </message>
    <message id="Tray.RestoreOriginal">
        <source>Rétablir l'original</source>
        <translation>Restore the original</translation>
    </message>
    <message id="Main.Cons_WaylandShortcuts">
        <source>Wayland : ces touches, programmes X11 seuls ; partout : les raccourcis du bureau</source>
        <translation>Wayland: these keys in X11 programs only; everywhere: the desktop shortcuts</translation>
    </message>
    <message id="Main.Cons_WaylandCommand">
        <source>Wayland : ces touches, programmes X11 seuls ; partout : raccourci « tiv-purlex --convert »</source>
        <translation>Wayland: these keys in X11 programs only; everywhere: a shortcut running tiv-purlex --convert</translation>
    </message>
    <message id="Notice.NotSavedReadOnly">
        <source>Réglages non enregistrés (touches, conversion automatique, casse, durée d'affichage, textes prédéfinis) : le dossier de %1 est en lecture seule.</source>
        <translation>Settings not saved (keys, automatic conversion, case, display time, predefined texts): the folder of %1 is read-only.</translation>
    </message>
    <message id="Notice.NotSavedFull">
        <source>Réglages non enregistrés (touches, conversion automatique, casse, durée d'affichage, textes prédéfinis) : le disque de %1 est plein.</source>
        <translation>Settings not saved (keys, automatic conversion, case, display time, predefined texts): the disk of %1 is full.</translation>
    </message>
    <message id="Notice.NotSavedNotAFile">
        <source>Réglages non enregistrés (touches, conversion automatique, casse, durée d'affichage, textes prédéfinis) : %1 n'est pas un fichier ordinaire (lien brisé, dossier ou périphérique).</source>
        <translation>Settings not saved (keys, automatic conversion, case, display time, predefined texts): %1 is not a plain file (a broken link, a folder or a device).</translation>
    </message>
    <message id="Notice.NotSavedFailed">
        <source>Réglages non enregistrés (touches, conversion automatique, casse, durée d'affichage, textes prédéfinis) : l'écriture de %1 a échoué.</source>
        <translation>Settings not saved (keys, automatic conversion, case, display time, predefined texts): writing %1 failed.</translation>
    </message>
    <message id="Notice.FileTooLarge">
        <source>%1 dépasse 64 Mio : ce n'est pas un fichier de réglages. Il n'est ni lu ni remplacé ; les réglages par défaut s'appliquent et ne seront pas enregistrés.</source>
        <translation>%1 is over 64 MiB: it is no settings file. It is neither read nor replaced; the default settings apply and will not be saved.</translation>
    </message>
    <message id="Help.Usage">
        <source>Usage : tiv-purlex [ACTION]
Convertit le texte mis en forme du presse-papiers en texte brut quand une paire de
touches de modification est pressée. Un seul Tiv Purlex tourne par utilisateur et par
écran : un deuxième lancement passe son action à celui qui tourne (et le lance d'abord
s'il n'y en a pas).

Actions :
  (aucune)     lancer, ou amener au premier plan le Tiv Purlex qui tourne
  --convert    convertir le presse-papiers maintenant, avec la casse enregistrée
  --texts      afficher la page des boutons de textes prédéfinis
  --settings   afficher la page des réglages
  --about      afficher la page « A propos »
  --quit       enregistrer les réglages et quitter le Tiv Purlex qui tourne
  --undo       remettre le presse-papiers tel qu'il était avant la dernière conversion
  -h, --help     afficher cette aide et quitter
  -v, --version  afficher la version et quitter

Associez « tiv-purlex --convert » à un raccourci du bureau là où les touches de
modification ne peuvent pas être surveillées (Wayland). Code de sortie : 0 fait,
1 échec (pas d'écran X11, pas de réponse de l'instance qui tourne), 2 mauvais usage.
Voir tiv-purlex(1).
</source>
        <translation>Usage: tiv-purlex [ACTION]
Turns styled text on the clipboard into plain text when a pair of modifier keys is
pressed. Only one Tiv Purlex runs per user and display: a second start hands its
action to the running one (and starts it first when none runs).

Actions:
  (none)       start, or bring the running Tiv Purlex to the front
  --convert    convert the clipboard now, with the saved case change
  --texts      show the page of predefined-text buttons
  --settings   show the settings page
  --about      show the about page
  --quit       save the settings and quit the running Tiv Purlex
  --undo       put the clipboard back as it was before the last conversion
  -h, --help     print this help and exit
  -v, --version  print the version and exit

Bind "tiv-purlex --convert" to a desktop shortcut where the modifier keys cannot be
watched (Wayland). Exit status: 0 done, 1 failure (no X11 display, no answer from the
running instance), 2 wrong usage. See tiv-purlex(1).
</translation>
    </message>
</context>
</TS>

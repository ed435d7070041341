<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="fr_FR">
<context>
    <name></name>
    <message id="Main.Cons_Help">
        <source>Aide</source>
        <translation>Hilfe</translation>
    </message>
    <message id="Main.Cons_Settings">
        <source>Réglages</source>
        <translation>Einstellungen</translation>
    </message>
    <message id="Main.Cons_Title">
        <source>Tiv Purlex</source>
        <translation>Tiv Purlex</translation>
    </message>
    <message id="Main.Cons_About">
        <source>A propos de Tiv Purlex</source>
        <translation>Über Tiv Purlex</translation>
    </message>
    <message id="Main.Cons_Copyright">
        <source>© Morvane Software</source>
        <translation>© Morvane Software</translation>
    </message>
    <message id="Main.Cons_AllRights">
        <source>Logiciel libre sous licence GPL-3.0-or-later.</source>
        <translation>Freie Software unter der Lizenz GPL-3.0-or-later.</translation>
    </message>
    <message id="Main.Cons_Info">
        <source>Tiv Purlex convertit le contenu du presse-papiers en texte brut
et efface le formatage.</source>
        <translation>Tiv Purlex wandelt den Inhalt der Zwischenablage in reinen Text um
und entfernt die Formatierung.</translation>
    </message>
    <message id="Main.Cons_Info1">
        <source>Utilisez la combinaison des touches $$
pour convertir le texte et afficher cette fenêtre.</source>
        <translation>Verwenden Sie die Tastenkombination $$,
um den Text umzuwandeln und dieses Fenster anzuzeigen.</translation>
    </message>
    <message id="Main.Cons_ClearCopy">
        <source>Convertir automatiquement tous les textes copiés</source>
        <translation>Alle kopierten Texte automatisch umwandeln</translation>
    </message>
    <message id="Main.Cons_DisplayTime">
        <source>Durée d'affichage après une conversion</source>
        <translation>Anzeigedauer nach einer Umwandlung</translation>
    </message>
    <message id="Main.Cons_Sec">
        <source>sec</source>
        <translation>Sek.</translation>
    </message>
    <message id="Main.Cons_SetCase">
        <source>Modifier les majuscules et les minuscules du texte converti</source>
        <translation>Groß- und Kleinschreibung des umgewandelten Textes ändern</translation>
    </message>
    <message id="Main.Cons_No">
        <source>Non</source>
        <translation>Nein</translation>
    </message>
    <message id="Main.Cons_Uppercase">
        <source>MAJUSCULE</source>
        <translation>GROSSSCHRIFT</translation>
    </message>
    <message id="Main.Cons_Titlecase">
        <source>Chaque 1er En Majuscule</source>
        <translation>Jedes Wort Groß</translation>
    </message>
    <message id="Main.Cons_Lowercase">
        <source>minuscule</source>
        <translation>kleinschrift</translation>
    </message>
    <message id="Main.Cons_KeysSelection">
        <source>Sélection de la combinaison des touches</source>
        <translation>Auswahl der Tastenkombination</translation>
    </message>
    <message id="Main.Cons_Deleted">
        <source>Le contenu du presse-papiers a été supprimé</source>
        <translation>Der Inhalt der Zwischenablage wurde gelöscht</translation>
    </message>
    <message id="Main.Cons_DoubleKeysSelection">
        <source>Appuyez deux fois sur la combinaison de touches pour afficher une page avec 15 boutons.

Pour chacun de ces boutons, vous pouvez définir un texte qui sera automatiquement copié dans le presse-papiers lors de la sélection du bouton.

Vous pouvez également modifier le nom des boutons directement dans cette liste.</source>
        <translation>Drücken Sie die Tastenkombination zweimal, um eine Seite mit 15 Schaltflächen anzuzeigen.

Für jede dieser Schaltflächen können Sie einen Text festlegen, der bei der Auswahl der Schaltfläche automatisch in die Zwischenablage kopiert wird.

Sie können die Namen der Schaltflächen auch direkt in dieser Liste ändern.</translation>
    </message>
    <message id="Main.Cons_DefaultText">
        <source>Texte par défaut</source>
        <translation>Standardtext</translation>
    </message>
    <message id="Main.Cons_PredefinedTexts">
        <source>Textes prédéfinis</source>
        <translation>Vordefinierte Texte</translation>
    </message>
    <message id="Main.Cons_Copy">
        <source>Copier</source>
        <translation>Kopieren</translation>
    </message>
    <message id="Main.Cons_Paste">
        <source>Coller</source>
        <translation>Einfügen</translation>
    </message>
    <message id="Main.Cons_SelectAll">
        <source>Tout sélectionner </source>
        <translation>Alles auswählen</translation>
    </message>
    <message id="Main.Cons_Cut">
        <source>Couper</source>
        <translation>Ausschneiden</translation>
    </message>
    <message id="Main.Cons_Delete">
        <source>Supprimer</source>
        <translation>Löschen</translation>
    </message>
    <message id="Main.Cons_Edit">
        <source>Modifier</source>
        <translation>Bearbeiten</translation>
    </message>
    <message id="Main.Cons_Preferences">
        <source>Préférences...</source>
        <translation>Einstellungen...</translation>
    </message>
    <message id="Main.Cons_ButtonName">
        <source>Nom du bouton</source>
        <translation>Name der Schaltfläche</translation>
    </message>
    <message id="Main.Cons_QuitApp">
        <source>Quitter l'application</source>
        <translation>Programm beenden</translation>
    </message>
    <message id="Main.Cons_PredefinedTextsConfig">
        <source>Configuration des textes prédéfinis</source>
        <translation>Konfiguration der vordefinierten Texte</translation>
    </message>
    <message id="Main.Cons_NothingToConvert">
        <source>Rien à convertir : le presse-papiers ne contient pas de texte.</source>
        <translation>Nichts umzuwandeln: Die Zwischenablage enthält keinen Text.</translation>
    </message>
    <message id="Main.Cons_NoAnswer">
        <source>Rien n'a été converti : le programme qui détient le presse-papiers n'a pas répondu.</source>
        <translation>Nichts wurde umgewandelt: Das Programm, dem die Zwischenablage gehört, hat nicht geantwortet.</translation>
    </message>
    <message id="Main.Cons_TooLarge">
        <source>Rien n'a été converti : le texte copié est trop grand (plus de %1).</source>
        <translation>Nichts wurde umgewandelt: Der kopierte Text ist zu groß (mehr als %1).</translation>
    </message>
    <message id="Main.Cons_Quit">
        <source>Quitter</source>
        <translation>Beenden</translation>
    </message>
    <message id="Main.Cons_ClearClipboard">
        <source>Vider le presse-papiers</source>
        <translation>Zwischenablage leeren</translation>
    </message>
    <message id="Main.Cons_HelpTexts">
        <source>Aide sur les textes prédéfinis</source>
        <translation>Hilfe zu den vordefinierten Texten</translation>
    </message>
    <message id="Main.Cons_Move">
        <source>Déplacer</source>
        <translation>Verschieben</translation>
    </message>
    <message id="Main.Cons_AddToDictionary">
        <source>Ajouter au dictionnaire</source>
        <translation>Zum Wörterbuch hinzufügen</translation>
    </message>
    <message id="Main.Cons_IgnoreWord">
        <source>Ignorer</source>
        <translation>Ignorieren</translation>
    </message>
    <message id="Main.Cons_NoName">
        <source>Sans nom</source>
        <translation>Ohne Namen</translation>
    </message>
    <message id="Main.LabelCase.Cons_No">
        <source>Non</source>
        <translation>Nein</translation>
    </message>
    <message id="Tray.ConvertNow">
        <source>Convertir maintenant</source>
        <translation>Jetzt umwandeln</translation>
    </message>
    <message id="Tray.AutomaticConversion">
        <source>Conversion automatique</source>
        <translation>Automatische Umwandlung</translation>
    </message>
    <message id="Tray.StartAtLogin">
        <source>Lancer à l'ouverture de session</source>
        <translation>Beim Anmelden starten</translation>
    </message>
    <message id="Tray.RestoreOriginal">
        <source>Rétablir l'original</source>
        <translation>Original wiederherstellen</translation>
    </message>
    <message id="Main.Cons_WaylandShortcuts">
        <source>Wayland : ces touches, programmes X11 seuls ; partout : les raccourcis du bureau</source>
        <translation>Wayland: diese Tasten nur in X11-Programmen; überall: die Tastenkürzel des Desktops</translation>
    </message>
    <message id="Main.Cons_WaylandCommand">
        <source>Wayland : ces touches, programmes X11 seuls ; partout : raccourci « tiv-purlex --convert »</source>
        <translation>Wayland: diese Tasten nur in X11-Programmen; überall: Tastenkürzel mit tiv-purlex --convert</translation>
    </message>
    <message id="Notice.NotSavedReadOnly">
        <source>Réglages non enregistrés (touches, conversion automatique, casse, durée d'affichage, textes prédéfinis) : le dossier de %1 est en lecture seule.</source>
        <translation>Einstellungen nicht gespeichert (Tasten, automatische Umwandlung, Schreibweise, Anzeigedauer, vordefinierte Texte): der Ordner von %1 ist schreibgeschützt.</translation>
    </message>
    <message id="Notice.NotSavedFull">
        <source>Réglages non enregistrés (touches, conversion automatique, casse, durée d'affichage, textes prédéfinis) : le disque de %1 est plein.</source>
        <translation>Einstellungen nicht gespeichert (Tasten, automatische Umwandlung, Schreibweise, Anzeigedauer, vordefinierte Texte): der Datenträger von %1 ist voll.</translation>
    </message>
    <message id="Notice.NotSavedNotAFile">
        <source>Réglages non enregistrés (touches, conversion automatique, casse, durée d'affichage, textes prédéfinis) : %1 n'est pas un fichier ordinaire (lien brisé, dossier ou périphérique).</source>
        <translation>Einstellungen nicht gespeichert (Tasten, automatische Umwandlung, Schreibweise, Anzeigedauer, vordefinierte Texte): %1 ist keine gewöhnliche Datei (ein toter Link, ein Ordner oder ein Gerät).</translation>
    </message>
    <message id="Notice.NotSavedFailed">
        <source>Réglages non enregistrés (touches, conversion automatique, casse, durée d'affichage, textes prédéfinis) : l'écriture de %1 a échoué.</source>
        <translation>Einstellungen nicht gespeichert (Tasten, automatische Umwandlung, Schreibweise, Anzeigedauer, vordefinierte Texte): das Schreiben von %1 ist fehlgeschlagen.</translation>
    </message>
    <message id="Notice.FileTooLarge">
        <source>%1 dépasse 64 Mio : ce n'est pas un fichier de réglages. Il n'est ni lu ni remplacé ; les réglages par défaut s'appliquent et ne seront pas enregistrés.</source>
        <translation>%1 ist größer als 64 MiB und damit keine Einstellungsdatei. Sie wird weder gelesen noch ersetzt; es gelten die Standardeinstellungen, und sie werden nicht gespeichert.</translation>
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
        <translation>Aufruf: tiv-purlex [AKTION]
Wandelt formatierten Text in der Zwischenablage in reinen Text um, wenn ein Paar von
Zusatztasten gedrückt wird. Je Benutzer und Bildschirm läuft nur ein Tiv Purlex: ein
zweiter Start übergibt seine Aktion dem laufenden (und startet ihn zuerst, wenn keiner
läuft).

Aktionen:
  (keine)      starten oder den laufenden Tiv Purlex nach vorne holen
  --convert    die Zwischenablage jetzt umwandeln, mit der gespeicherten Schreibweise
  --texts      die Seite mit den Knöpfen der vordefinierten Texte zeigen
  --settings   die Seite der Einstellungen zeigen
  --about      die Seite „Über“ zeigen
  --quit       die Einstellungen speichern und den laufenden Tiv Purlex beenden
  --undo       die Zwischenablage wiederherstellen wie vor der letzten Umwandlung
  -h, --help     diese Hilfe ausgeben und beenden
  -v, --version  die Version ausgeben und beenden

Binden Sie „tiv-purlex --convert“ an ein Tastenkürzel der Arbeitsumgebung, wo die
Zusatztasten nicht beobachtet werden können (Wayland). Rückgabewert: 0 erledigt,
1 Fehler (kein X11-Bildschirm, keine Antwort der laufenden Instanz), 2 falscher Aufruf.
Siehe tiv-purlex(1).
</translation>
    </message>
</context>
</TS>

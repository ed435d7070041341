// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivnoticetexts.h"

#include <QCoreApplication>

namespace {

// The translation of an id, or the French text when no installed translator holds it; "%1" in
// it is the file.
QString lookup(const char *id, const char *french, const QString &file) {
    const QString text = qtTrId(id);
    return (text == QLatin1String(id) ? QString::fromUtf8(french) : text).arg(file);
}

} // namespace

namespace TivNoticeTexts {

QString NotSavedReadOnly(const QString &file) {
    return lookup(QT_TRID_NOOP("Notice.NotSavedReadOnly"),
                  "Réglages non enregistrés (touches, conversion automatique, casse, durée "
                  "d'affichage, textes prédéfinis) : le dossier de %1 est en lecture seule.",
                  file);
}

QString NotSavedFull(const QString &file) {
    return lookup(QT_TRID_NOOP("Notice.NotSavedFull"),
                  "Réglages non enregistrés (touches, conversion automatique, casse, durée "
                  "d'affichage, textes prédéfinis) : le disque de %1 est plein.",
                  file);
}

QString NotSavedNotAFile(const QString &file) {
    return lookup(QT_TRID_NOOP("Notice.NotSavedNotAFile"),
                  "Réglages non enregistrés (touches, conversion automatique, casse, durée "
                  "d'affichage, textes prédéfinis) : %1 n'est pas un fichier ordinaire (lien "
                  "brisé, dossier ou périphérique).",
                  file);
}

QString NotSavedFailed(const QString &file) {
    return lookup(QT_TRID_NOOP("Notice.NotSavedFailed"),
                  "Réglages non enregistrés (touches, conversion automatique, casse, durée "
                  "d'affichage, textes prédéfinis) : l'écriture de %1 a échoué.",
                  file);
}

QString FileTooLarge(const QString &file) {
    return lookup(QT_TRID_NOOP("Notice.FileTooLarge"),
                  "%1 dépasse 64 Mio : ce n'est pas un fichier de réglages. Il n'est ni lu ni "
                  "remplacé ; les réglages par défaut s'appliquent et ne seront pas enregistrés.",
                  file);
}

} // namespace TivNoticeTexts

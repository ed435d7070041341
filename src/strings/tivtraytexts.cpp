// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivtraytexts.h"

#include <QCoreApplication>

namespace {

// The translation of an id, or the French text when no installed translator holds it.
QString lookup(const char *id, const char *french) {
    const QString text = qtTrId(id);
    return text == QLatin1String(id) ? QString::fromUtf8(french) : text;
}

} // namespace

namespace TivTrayTexts {

QString ConvertNow() {
    //% "Convertir maintenant"
    return lookup(QT_TRID_NOOP("Tray.ConvertNow"), "Convertir maintenant");
}

QString AutomaticConversion() {
    //% "Conversion automatique"
    return lookup(QT_TRID_NOOP("Tray.AutomaticConversion"), "Conversion automatique");
}

QString StartAtLogin() {
    //% "Lancer à l'ouverture de session"
    return lookup(QT_TRID_NOOP("Tray.StartAtLogin"), "Lancer à l'ouverture de session");
}

QString RestoreOriginal() {
    //% "Rétablir l'original"
    return lookup(QT_TRID_NOOP("Tray.RestoreOriginal"), "Rétablir l'original");
}

} // namespace TivTrayTexts

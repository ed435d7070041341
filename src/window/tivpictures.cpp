// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivpictures.h"

#include "controls/tivicons.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>

namespace TivPictures {

QString Path(const QString &name, int ratio) {
    return ratio > 1 ? QStringLiteral(":/pictures/%1@2x.png").arg(name)
                     : QStringLiteral(":/pictures/%1.png").arg(name);
}

QPixmap Get(const QString &name) {
    static QHash<QString, QPixmap> cache;
    auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return it.value();

    QPixmap picture;
    const auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    const bool highResolution = app && app->devicePixelRatio() > 1.0;
    const auto read = [](const QString &path) { return QPixmap::fromImage(TivReadPngFile(path)); };
    if (highResolution && QFile::exists(Path(name, 2)))
        picture = read(Path(name, 2));
    if (!picture.isNull())
        picture.setDevicePixelRatio(2.0);
    else
        picture = read(Path(name, 1));
    return cache.insert(name, picture).value();
}

} // namespace TivPictures

#include "tivpictures.h"

#include <QHash>
#include <QIcon>

namespace TivPictures {

QPixmap Get(const QString &name) {
    static QHash<QString, QPixmap> cache;
    auto it = cache.find(name);
    if (it == cache.end()) {
        // ":/pictures/<name>.png" with an "@2x" twin for high-resolution screens.
        QPixmap picture(QStringLiteral(":/pictures/%1.png").arg(name));
        it = cache.insert(name, picture);
    }
    return it.value();
}

} // namespace TivPictures

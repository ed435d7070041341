#pragma once

#include <QPixmap>
#include <QString>

// The program's pictures (PicLogo, PicKeysA … PicKeysD), loaded from its resources by name on
// first use and kept for the life of the process.
namespace TivPictures {
QPixmap Get(const QString &name);
} // namespace TivPictures

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>
#include <QString>

// The program's pictures (PicLogo, PicKeysA … PicKeysD), compiled into its resources under
// ":/pictures/<name>.png", each with a twice-as-large twin "<name>@2x.png".
namespace TivPictures {

// The picture of that name, loaded on first use and then kept for the life of the process (every
// call gives the same pixmap). On a screen with more than one pixel per point the @2x twin is
// taken, with a device pixel ratio of 2, so that it draws at the same size in points, sharper.
// An unknown name gives a null pixmap.
QPixmap Get(const QString &name);

// The resource path of a picture at pixel ratio 1 or 2 (tests).
QString Path(const QString &name, int ratio);

} // namespace TivPictures

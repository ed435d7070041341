// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QRegion>
#include <QSize>

// The window's presentation arithmetic, kept apart from the widgets so it can be checked step
// by step.
namespace TivPresentation {

// One 20 ms fade step: up by 0.2 when the window should be visible, down by 0.1 otherwise.
// Returns true when the fade has reached its end (alpha clamped to 1.0 or 0.0).
bool FadeStep(double &alpha, bool visible);

// One 20 ms height step towards target. Returns true when finished; height then equals target.
bool HeightStep(int &height, int target);

// Fill of the window's rounded background: black, more opaque when active and when dark.
QColor BackgroundColor(bool active, bool dark);

// The background made opaque, for a desktop where nothing composites the window's
// translucency: as if laid over a dark grey, so that the light text stays legible.
QColor OpaqueBackground(const QColor &background);
// The window's rounded outline at this size (corner radius in pixels), as a region: the shape
// the window keeps where its transparent corners cannot show.
QRegion RoundedRegion(QSize size, int radius);

// `top` with its alpha laid over the opaque `bottom`, as a compositor shows it.
QColor Over(const QColor &top, const QColor &bottom);
// A colour of `opacity` (0 to 1) times its own alpha.
QColor Faded(QColor color, double opacity);
// The contrast ratio of two opaque colours by their relative luminance, 1 to 21.
double ContrastRatio(const QColor &a, const QColor &b);

// A colour with an alpha byte on the scale where 0 is opaque and 255 fully transparent.
inline QColor WithTransparency(QColor color, int transparency) {
    color.setAlpha(255 - transparency);
    return color;
}

} // namespace TivPresentation

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPalette>

// The colours that follow the desktop's appearance, and the two flags they depend on.
namespace TivColor {

// The desktop's appearance is dark. Kept by the application object.
extern bool TivdarkMode;
// This program is the active one. Kept by the application object.
extern bool AppActive;

// The desktop offers an accent colour. Asked once, then cached until ResetCache.
bool TivappleColor();
// The desktop's accent colour, or a fixed blue (dark &c0A5FFE, light &c3083FB).
QColor TivaccentColor();
// Grey for disabled or inactive controls (dark &c5C5C5C, light &cACACAC).
QColor TivdisabledControlColor();
// Fill of the settings frame (dark &c101010, light &c383838).
QColor TivFrameFillColor();

// The palette of the window and its standard controls (list, pop-up, text area, radio buttons,
// push buttons) for a dark or a light appearance. The dark one keeps text and control edges
// legible on the dark settings frame.
QPalette WindowPalette(bool dark);

// Forgets the cached accent-colour answer, so the next call asks the desktop again (after an
// appearance change, and in tests).
void ResetCache();

} // namespace TivColor

// SPDX-License-Identifier: GPL-3.0-or-later
// Custom controls (src/controls): the appearance colours, switch, slider, icon button and its
// icons, text canvas, mode timer and clock. Uses platform only (the desktop's accent colour).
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
bool HasAccentColor();
// The desktop's accent colour, or a fixed blue: QColor(10, 95, 254) when dark,
// QColor(48, 131, 251) when light.
QColor TivaccentColor();
// Grey for disabled or inactive controls: QColor(92, 92, 92) when dark, QColor(172, 172, 172)
// when light.
QColor TivdisabledControlColor();
// Fill of the settings frame: QColor(16, 16, 16) when dark, QColor(56, 56, 56) when light.
QColor TivFrameFillColor();

// The palette of the window and its standard controls (list, pop-up, text area, radio buttons,
// push buttons) for a dark or a light appearance. The dark one keeps text and control edges
// legible on the dark settings frame.
QPalette WindowPalette(bool dark);

// Forgets the cached accent-colour answer, so the next call asks the desktop again (after an
// appearance change, and in tests).
void ResetCache();

} // namespace TivColor

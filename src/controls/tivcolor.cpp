// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivcolor.h"

#include "platform/tivplatform.h"

#include <QApplication>
#include <QStyle>

namespace TivColor {

bool TivdarkMode = false;
bool AppActive = false;

namespace {
int mHasAccentColor = 0;
}

bool HasAccentColor() {
    if (mHasAccentColor != 0)
        return mHasAccentColor == 1;
    const bool has = TivPlatform::instance().hasAccentColor();
    mHasAccentColor = has ? 1 : -1;
    return has;
}

QColor TivaccentColor() {
    if (HasAccentColor()) {
        // Looked up at every call, so a new choice shows at the next paint. A desktop that has
        // dropped its accent colour since the first question gets the fixed blue below.
        const QColor accent = TivPlatform::instance().accentColor();
        if (accent.isValid())
            return accent;
    }
    return TivdarkMode ? QColor(10, 95, 254) : QColor(48, 131, 251);
}

QColor TivdisabledControlColor() {
    return TivdarkMode ? QColor(92, 92, 92) : QColor(172, 172, 172);
}

QColor TivFrameFillColor() {
    return TivdarkMode ? QColor(16, 16, 16) : QColor(56, 56, 56);
}

QPalette WindowPalette(bool dark) {
    if (!dark) {
        // The style's own light palette, whatever the desktop's palette is.
        QPalette light = QApplication::style() ? QApplication::style()->standardPalette()
                                               : QPalette(QColor(239, 239, 239));
        light.setColor(QPalette::Base, QColor(255, 255, 255));
        light.setColor(QPalette::Text, QColor(0, 0, 0));
        return light;
    }
    const QColor text(232, 232, 232);
    QPalette p(QColor(74, 74, 74), QColor(60, 60, 60)); // button, window
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, QColor(255, 255, 255));
    // Fields a little lighter than the dark settings frame (QColor(16, 16, 16)), with edges
    // lighter still.
    p.setColor(QPalette::Base, QColor(46, 46, 46));
    p.setColor(QPalette::AlternateBase, QColor(56, 56, 56));
    p.setColor(QPalette::Light, QColor(120, 120, 120));
    p.setColor(QPalette::Midlight, QColor(100, 100, 100));
    p.setColor(QPalette::Mid, QColor(80, 80, 80));
    p.setColor(QPalette::Dark, QColor(30, 30, 30));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0));
    p.setColor(QPalette::Highlight, QColor(10, 95, 254));
    p.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    p.setColor(QPalette::ToolTipBase, QColor(46, 46, 46));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    p.setColor(QPalette::Link, QColor(102, 204, 255));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(128, 128, 128));
    return p;
}

void ResetCache() {
    mHasAccentColor = 0;
}

} // namespace TivColor

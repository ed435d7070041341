#pragma once

#include "platform/tivplatform.h"

// X11 desktop: modifier state from the X server, window manager hints for the floating panel,
// appearance and accent colour from the desktop portal when one answers, the palette otherwise.
class TivX11Platform : public TivPlatform {
public:
    QString backendName() const override { return QStringLiteral("x11"); }

    bool darkAppearance() override;
    bool hasAccentColor() override;
    QColor accentColor() override;
    TivModifiers queryModifiers() override;
    void activateWindow(QWidget *window) override;
    void setOnAllDesktops(QWidget *window, bool all) override;
};

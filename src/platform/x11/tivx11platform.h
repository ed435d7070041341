// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/tivplatform.h"

#include <QPointer>

class TivPortal;
class TivX11RawKeys;
class TivX11Events;

// X11 desktop: modifier state from the X server, window manager hints for the floating panel,
// appearance and accent colour from the desktop portal when one answers, the palette otherwise.
class TivX11Platform : public TivPlatform {
public:
    QString backendName() const override { return QStringLiteral("x11"); }

    bool darkAppearance() override;
    bool hasAccentColor() override;
    QColor accentColor() override;
    void watchAppearance(std::function<void()> onChange) override;
    TivModifiers queryModifiers() override;
    bool seesKeyPresses() override;
    quint64 keyPresses() override;
    quint64 keyPressesBeforeModifiers() override;
    bool deliversInputEvents() override;
    void watchInput(std::function<void()> onChange) override;
    void releaseFreedMemory() override;
    void activateWindow(QWidget *window) override;
    void setOnAllDesktops(QWidget *window, bool all) override;
    void setSkipTaskbar(QWidget *window) override;
    void setWindowAlpha(QWidget *window, double alpha) override;
    void setFloating(QWidget *window) override;
    bool compositing() override;

    // Empty when the X display in DISPLAY can be opened; otherwise the line to show the user.
    static QString displayProblem();

private:
    // The desktop portal, asked once on first use; null without an application object. It
    // belongs to the application object so that it goes before the bus connection does.
    TivPortal *portal();

    // The desktop's ordinary key presses, listened to from first use on; null without an
    // application object. Like the portal it belongs to the application object.
    TivX11RawKeys *rawKeys();

    QPointer<TivX11RawKeys> mRawKeys;
    bool mRawKeysAsked = false;
    // The listener for modifier and clipboard changes, made on first use; null when the X
    // server lacks XKB or XFixes. It belongs to the application object, like the portal.
    TivX11Events *events();

    QPointer<TivPortal> mPortal;
    bool mPortalAsked = false;
    QPointer<TivX11Events> mEvents;
    bool mEventsAsked = false;
};

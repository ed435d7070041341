// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/tivplatform.h"

// A desktop without any native services, used on platforms that have no backend of their own
// (offscreen, wayland) and by tests, which set its fields to whatever the case needs.
class TivDummyPlatform : public TivPlatform {
public:
    QString backendName() const override { return QStringLiteral("dummy"); }

    bool darkAppearance() override { return dark; }
    bool hasAccentColor() override {
        ++accentQueries;
        return accent.has_value();
    }
    QColor accentColor() override { return accent.value_or(QColor()); }
    TivModifiers queryModifiers() override { return modifiers; }
    bool seesKeyPresses() override { return keyPressesSeen; }
    quint64 keyPresses() override { return keyPressesSeen ? keyPressCount : 0; }
    quint64 keyPressesBeforeModifiers() override {
        return keyPressesSeen ? keyPressCountBeforeModifiers : 0;
    }
    bool deliversInputEvents() override { return inputEvents; }
    void watchInput(std::function<void()> onChange) override { onInput = std::move(onChange); }
    void activateWindow(QWidget *window) override;
    void setOnAllDesktops(QWidget *window, bool all) override;
    void setSkipTaskbar(QWidget *) override { skipTaskbar = true; }
    void setWindowAlpha(QWidget *, double alpha) override { windowAlpha = alpha; }
    void setFloating(QWidget *) override { floating = true; }
    bool compositing() override { return composited; }
    void beginActivity(quint64 options, const QString &reason) override;
    void endActivity() override;

    bool dark = false;
    std::optional<QColor> accent;
    int accentQueries = 0;
    TivModifiers modifiers;
    // Off by default: like a desktop without a key-press source, the combination alone decides.
    bool keyPressesSeen = false;
    quint64 keyPressCount = 0;
    quint64 keyPressCountBeforeModifiers = 0;
    // Whether it claims to report input changes; tests then call onInput as the X server would.
    bool inputEvents = false;
    std::function<void()> onInput;
    int activateCount = 0;
    // Whether asking for the focus gets it (a window manager may give it elsewhere).
    bool grantsActivation = true;
    bool onAllDesktops = false;
    bool skipTaskbar = false;
    double windowAlpha = 1.0;
    bool floating = false;
    bool composited = true;
    bool activityOpen = false;
    int activitiesBegun = 0;
    quint64 activityOptions = 0;
    QString activityReason;
};

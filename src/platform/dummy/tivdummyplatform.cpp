// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivdummyplatform.h"

#include <QWidget>

void TivDummyPlatform::activateWindow(QWidget *window) {
    ++activateCount;
    if (window && grantsActivation) {
        window->raise();
        window->activateWindow();
    }
}

void TivDummyPlatform::setOnAllDesktops(QWidget *, bool all) {
    onAllDesktops = all;
}

void TivDummyPlatform::beginActivity(quint64 options, const QString &reason) {
    activityOpen = true;
    ++activitiesBegun;
    activityOptions = options;
    activityReason = reason;
}

void TivDummyPlatform::endActivity() {
    activityOpen = false;
}

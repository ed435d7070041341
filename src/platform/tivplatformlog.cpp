// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivplatformlog.h"

// QtFatalMsg as the lowest level shown: no level these categories log at shows by default.
Q_LOGGING_CATEGORY(tivClipboard, "tiv.clipboard", QtFatalMsg)
Q_LOGGING_CATEGORY(tivX11, "tiv.x11", QtFatalMsg)
Q_LOGGING_CATEGORY(tivPortal, "tiv.portal", QtFatalMsg)
Q_LOGGING_CATEGORY(tivSignals, "tiv.signals", QtFatalMsg)
Q_LOGGING_CATEGORY(tivInstance, "tiv.instance", QtFatalMsg)
// Their information and warnings show, as they always have (README: Wayland); details do not.
Q_LOGGING_CATEGORY(tivShortcuts, "tiv.shortcuts", QtInfoMsg)
Q_LOGGING_CATEGORY(tivWayland, "tiv.wayland", QtInfoMsg)

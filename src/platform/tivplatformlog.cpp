// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivplatformlog.h"

Q_LOGGING_CATEGORY(tivClipboard, "tiv.clipboard", QtWarningMsg)
Q_LOGGING_CATEGORY(tivX11, "tiv.x11", QtWarningMsg)
Q_LOGGING_CATEGORY(tivPortal, "tiv.portal", QtWarningMsg)
Q_LOGGING_CATEGORY(tivSignals, "tiv.signals", QtWarningMsg)
// These two also say, once, which way they took (README: Wayland, Remote actions).
Q_LOGGING_CATEGORY(tivShortcuts, "tiv.shortcuts", QtInfoMsg)
Q_LOGGING_CATEGORY(tivWayland, "tiv.wayland", QtInfoMsg)

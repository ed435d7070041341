// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivapplog.h"

// QtFatalMsg as the lowest level shown: no level these categories log at shows by default.
Q_LOGGING_CATEGORY(tivApp, "tiv.app", QtFatalMsg)
Q_LOGGING_CATEGORY(tivInstance, "tiv.instance", QtFatalMsg)

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivapplog.h"

// QtFatalMsg as the lowest level shown: no level this category logs at shows by default.
Q_LOGGING_CATEGORY(tivApp, "tiv.app", QtFatalMsg)

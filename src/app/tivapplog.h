// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

// The application shell's logging category (of the program's "tiv.*" family). Nothing shows
// unless turned on, e.g. QT_LOGGING_RULES="tiv.*=true".
Q_DECLARE_LOGGING_CATEGORY(tivApp) // "tiv.app": start-up, the product folder, the bundle

// SPDX-License-Identifier: GPL-3.0-or-later
// Clipboard conversion (src/conversion): the key-combination watcher and its scheduler, the
// conversion with its case changes and HTML-to-text step. Uses config (the stored choices),
// platform and controls (the timer).
#pragma once

// The pages of the window's page panel. A value is the page's place in the panel (the pages are
// created in this order), so the numbers follow that order. They are named here, below the
// window, because the key watcher reads and changes the page as well.
enum class TivPage : int { Text = 0, Settings = 1, About = 2, Information = 3, Buttons = 4 };

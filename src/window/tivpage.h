// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The pages of the window's page panel. A value is the page's place in the panel (the pages are
// created in this order), so the numbers follow that order.
enum class TivPage : int { Text = 0, Settings = 1, About = 2, Information = 3, Buttons = 4 };

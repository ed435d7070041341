// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The four key combinations the user can choose between (option is Alt, command is Super). A
// value is what the configuration file keeps under KeysSelection and the entry's place in the
// settings page's pop-up, so the numbers never change.
enum class TivKeyCombination : int {
    OptionShift = 0,
    CommandShift = 1,
    ControlShift = 2,
    ControlOption = 3,
};

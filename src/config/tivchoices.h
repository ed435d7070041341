// SPDX-License-Identifier: GPL-3.0-or-later
// Configuration store (src/config): the store, its file and the catalogue of the four settings.
// Uses Qt only. It also names the stored choices (tivchoices.h) that the layers above act on.
#pragma once

// The choices the user makes on the settings page that the configuration file keeps as numbers.
// A value is the number stored and the entry's place on the page, so the numbers never change.
// They are named here, with the store, because the store reads and writes them; the key watcher
// and the conversion act on them.

// The four key combinations (option is Alt, command is Super), stored under KeysSelection in the
// order of the settings page's pop-up.
enum class TivKeyCombination : int {
    OptionShift = 0,
    CommandShift = 1,
    ControlShift = 2,
    ControlOption = 3,
};

// The case change the conversion applies, stored under ConvertCase in the order of the settings
// page's radio buttons.
enum class TivCaseMode : int { None = 0, Upper = 1, Lower = 2, Title = 3 };

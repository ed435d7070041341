// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// The six built-in icons of the icon button. Each is one dark colour with the shape in its alpha
// channel, drawn at 16 and at 32 pixels. A value is the icon's place in the table of PNG data
// (tivicons.cpp), so the numbers follow that table's order.
enum class TivIcon : int { Quit = 0, Settings = 1, Help = 2, About = 3, Delete = 4, Grid = 5 };
constexpr int TivIconCount = 6;

// The PNG data of `icon` at `size` pixels (16 or 32); empty for a value outside the six or any
// other size.
QByteArray TivIconPng(TivIcon icon, int size);

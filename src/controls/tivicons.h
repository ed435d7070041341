// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// The six built-in icons of the icon button: 0 quit, 1 settings, 2 help, 3 about, 4 delete,
// 5 grid. Each is one dark colour with the shape in its alpha channel, drawn at 16 and at 32
// pixels.
constexpr int TivIconCount = 6;

// The PNG data of icon `type` at `size` pixels (16 or 32); empty for any other type or size.
QByteArray TivIconPng(int type, int size);

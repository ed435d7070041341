// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>

class QString;

// The six built-in icons of the icon button. Each is one dark colour with the shape in its alpha
// channel, drawn at 16 and at 32 pixels. A value is the icon's place in the table of PNG data
// (tivicons.cpp), so the numbers follow that table's order.
enum class TivIcon : int { Quit = 0, Settings = 1, Help = 2, About = 3, Delete = 4, Grid = 5 };
constexpr int TivIconCount = 6;

// The PNG data of `icon` at `size` pixels (16 or 32); empty for a value outside the six or any
// other size.
QByteArray TivIconPng(TivIcon icon, int size);

// A PNG image from data or from a file (a resource), read by Qt's own PNG reader; a null image
// when it is no PNG. Left to find the format itself, a reader would load every image format
// plugin, and the libraries behind them, to ask each whether it knows the data, and they would
// stay loaded for the life of the process.
QImage TivReadPng(const QByteArray &data);
QImage TivReadPngFile(const QString &path);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Turning the bytes a clipboard owner sends into text, the same way on every platform.
namespace TivClipboardText {

// An HTML clipboard item: UTF-16 when it starts with a byte order mark or looks like UTF-16LE
// (some browsers write it that way), UTF-8 otherwise (a UTF-8 byte order mark is dropped).
QString decodeHtml(const QByteArray &bytes);

} // namespace TivClipboardText

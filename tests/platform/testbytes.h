// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes of a given size for the tests of forms held deflated.
#pragma once

#include <QByteArray>
#include <QRandomGenerator>

namespace TestBytes {

// Styled text as a page holds it: repetitive, so that it deflates well.
inline QByteArray html(qsizetype size) {
    QByteArray bytes;
    for (int i = 0; bytes.size() < size; ++i)
        bytes += "<p style=\"font-weight:bold\">Word " + QByteArray::number(i) + "</p>\n";
    bytes.truncate(size);
    return bytes;
}

// Bytes that do not deflate (a picture is compressed already).
inline QByteArray noise(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(7);
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

} // namespace TestBytes

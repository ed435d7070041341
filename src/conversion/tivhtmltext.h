// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The text that an HTML clipboard item shows, as plain text: tags, comments, scripts and styles
// dropped, entities decoded, white space collapsed outside <pre>, a line break between blocks,
// the cells of a table row separated by tabs and its rows by line breaks, and a picture's
// alternative text in its place, as browsers put it on the clipboard.
namespace TivHtmlText {
// A size from which an HTML reader that builds a document (Qt's takes seconds and hundreds of MB
// there) is out of the question; the one-pass reader below handles every size.
constexpr qsizetype LargeHtml = qsizetype(1) << 20;

QString toPlainText(const QString &html);
// The one-pass reader: linear time, output no larger than the input.
QString toPlainTextLinear(const QString &html);
} // namespace TivHtmlText

#pragma once

#include <QString>

// The text that an HTML clipboard item shows, as plain text: tags, comments, scripts and styles
// dropped, entities decoded, white space collapsed outside <pre>, a line break between blocks.
namespace TivHtmlText {
// Up to this many UTF-16 units Qt's HTML reader does the work; beyond it, it would take
// seconds and hundreds of MB, and the one-pass reader below takes over.
constexpr qsizetype LargeHtml = qsizetype(1) << 20;

QString toPlainText(const QString &html);
// The one-pass reader: linear time, output no larger than the input.
QString toPlainTextLinear(const QString &html);
} // namespace TivHtmlText

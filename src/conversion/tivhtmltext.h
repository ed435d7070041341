// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The text that an HTML clipboard item shows, as a browser offers it as plain text when it copies
// (an element's innerText): the HTML is read by an HTML5 parser (gumbo) exactly as a browser
// builds its document, then the text is taken from the tree by the browser's rules: hidden
// elements give nothing, white space collapses unless a style keeps it, blocks start new lines
// and paragraphs are set apart by a blank line, a table row is one line with its cells separated
// by tabs. Where browsers drop it, a picture's alternative text is kept in its place, so that a
// reader of the plain text knows a picture was there. Non-breaking spaces become plain spaces.
//
// A pure function of its input: no state, safe to call from any thread at the same time.
namespace TivHtmlText {
QString toPlainText(QStringView html);
// The same text, for tests: with leaveOutInline false every tag reaches the parser, including
// those of inline elements whose presence cannot change the text (which toPlainText leaves out
// of the parser's input where that is safe, to save the parser most of its work).
QString toPlainText(QStringView html, bool leaveOutInline);
// For tests: the text as read by the program's own fast path alone (nothing where it leaves the
// copy to gumbo), and as read by gumbo alone.
std::optional<QString> fastPathText(QStringView html, bool leaveOutInline);
QString gumboText(QStringView html, bool leaveOutInline);
} // namespace TivHtmlText

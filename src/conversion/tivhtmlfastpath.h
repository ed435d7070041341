// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gumbo.h>

#include <cstddef>

// A tokenizer and tree builder of our own for the markup most copies hold: well-nested elements
// of a known list, attributes, character references, the end tags a document may leave out
// (p, li, td, tr, option, ...), tables whose text is all inside their cells. It builds the tree
// gumbo builds for the same UTF-8 input, as gumbo's own structures, so that the text is taken
// from it by the same walk; it is several times faster because it reads a run of text or a tag
// at a time, where gumbo goes through a state machine for every character.
//
// It declines (returns nullptr) at the first construct outside what it implements, and the
// caller then has gumbo parse the whole input: misnested formatting elements (which the tree
// builder would adopt or reopen), text that a table would move before itself, <template>,
// <select>, SVG and MathML, frames, <plaintext>, doctypes other than the plain one, comments
// that end in an unusual way, control characters, references without their semicolon and the
// like. The tests run both on every input they have and expect the same text or a decline.
//
// Differences from gumbo's tree that the text cannot show: no comment nodes, no source positions,
// white space text is not told apart from other text, and elements carry only the fields the
// walk reads (tag, namespace, children, attributes, the original tag of unknown elements).
namespace TivHtmlFastPath {
// The document node, allocated with `allocate(userdata, size)` (memory that lives as long as
// the caller needs the tree and is freed by it), or nullptr where gumbo has to parse `html`.
const GumboNode *parse(const char *html, size_t length, GumboAllocatorFunction allocate,
                       void *userdata);
} // namespace TivHtmlFastPath

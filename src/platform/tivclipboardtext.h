// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/tivcappedbuffer.h"
#include "platform/tivclipboardcontent.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Which of the forms a clipboard owner offers are read as text, and how their bytes become
// text: the same on every platform. Forms are named as X11 targets and Wayland mime types name
// them (both use the same names for text).
namespace TivClipboardText {

// The plain-text forms, best first: UTF-8 under its X11 and mime names, Latin-1 (X11's STRING),
// and text/plain, taken as UTF-8.
const QList<QByteArray> &plainForms();
// The HTML form, read only when no plain text is offered (or it is empty).
QByteArray htmlForm();

// The forms to ask for, in order: the best plain-text form offered, then HTML when offered.
QList<QByteArray> choose(const QList<QByteArray> &offered);
// What to ask an owner that does not say what it offers: the two oldest text forms.
QList<QByteArray> fallbackForms();

// What a read of `form` found: HTML for the HTML form, Latin-1 text for STRING, UTF-8 text for
// every other form (invalid sequences replaced). Nothing when the text is empty. Takes the data.
TivClipboardContent decode(const QByteArray &form, TivCappedBuffer &data);
// The same from bytes held in one block, which stay as they are. `exact`, when given, tells
// whether the plain text's UTF-8 (Latin-1 for STRING) gives these very bytes back: nothing was
// replaced nor dropped (a byte order mark) on the way.
TivClipboardContent decode(const QByteArray &form, const QByteArray &bytes, bool *exact = nullptr);

// An HTML clipboard item: UTF-16 when it starts with a byte order mark or looks like UTF-16LE
// (some browsers write it that way), else the encoding a <meta charset> near its start names,
// UTF-8 otherwise (a UTF-8 byte order mark is dropped).
QString decodeHtml(const QByteArray &bytes);

} // namespace TivClipboardText

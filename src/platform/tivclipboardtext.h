// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/tivcappedbuffer.h"
#include "platform/tivclipboardcontent.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringConverter>

#include <optional>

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

// How a plain-text form's bytes become text: Latin-1 for STRING, UTF-8 for the others; nothing
// for HTML, whose encoding only its bytes tell.
std::optional<QStringConverter::Encoding> textEncoding(const QByteArray &form);

// What a read of `form` found: HTML for the HTML form, the text for the others (see
// textEncoding; invalid sequences replaced, a byte order mark dropped). Nothing when the text is
// empty. Takes the data; a buffer that decodes as its data came keeps its own encoding. With
// `keepSource`, the content's source is what the text was decoded from (under the name `form`):
// the text itself when its UTF-8 gives the bytes back, the bytes otherwise.
TivClipboardContent decode(const QByteArray &form, TivCappedBuffer &data, bool keepSource = false);

// An HTML clipboard item: UTF-16 when it starts with a byte order mark or looks like UTF-16LE
// (some browsers write it that way), else the encoding a <meta charset> near its start names,
// UTF-8 otherwise (a UTF-8 byte order mark is dropped).
QString decodeHtml(const QByteArray &bytes);

} // namespace TivClipboardText

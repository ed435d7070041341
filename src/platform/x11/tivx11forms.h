// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/tivclipboardlimits.h"

#include <QByteArray>
#include <QStringList>

#include <atomic>
#include <vector>

// One form of another program's copy on the X11 clipboard: its target name and its bytes.
struct TivX11Form {
    QByteArray target;
    QByteArray data;
    // Not read here: the caller's own `known` form, taken as it is.
    bool given = false;
    // A large form that deflates well is deflated as its pieces come (TivFormSink): `data` holds
    // it deflated, and this the size of its bytes; -1 otherwise.
    qsizetype deflatedFrom = -1;
};

// Reads every form the clipboard's owner offers (its TARGETS), over a connection of our own to
// `displayName` (Qt's display when empty), as the owner sends it (in pieces too): each answer
// within `answerMs`, the whole read within the limits' total time and byte cap. Needs no Qt, so
// that it can run on a thread of its own once the display's name is known; a read whose
// `abandon` flag (if given) becomes true stops within a few milliseconds, keeping what it has.
// Forms that could not be read are named in `leftOut` with their size or the reason, never their
// content. Where the owner offers UTF8_STRING, its other plain text targets (STRING, TEXT,
// text/plain, ...) are not read: they repeat that text. False when the X server cannot be reached
// or the clipboard has no owner that lists its targets. `known`, when given, is a target of this
// same copy read already: not asked for again, but listed in its place as given (its bytes
// shared).
bool tivX11ReadForms(const QByteArray &displayName, const TivClipboardLimits &limits, int answerMs,
                     const std::atomic<bool> *abandon, std::vector<TivX11Form> &forms,
                     QStringList &leftOut, const TivX11Form *known = nullptr);

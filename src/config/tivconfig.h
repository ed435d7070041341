// SPDX-License-Identifier: GPL-3.0-or-later
// Configuration store (src/config): the store, its file and the catalogue of the four settings.
// Uses Qt only. It also names the stored choices (tivchoices.h) that the layers above act on.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <optional>

// The program's persistent settings: an in-memory store of named values and the one file it is
// saved to (a small hand-written subset of the XML property-list format).
//
// A value is a QVariant holding a qint64, a double, a bool, a QString, or nothing (invalid).
// Entries keep their insertion order; the file lists them in that order.
namespace TivConfig {

// Replaces the store by a new, empty one. A given file becomes the store's file; without one the
// earlier file (if any) is kept.
void Init(const std::optional<QString> &file = std::nullopt);
// Reads the file over the store (each entry found replaces the key's value). Nothing happens
// when the store is uninitialised, no file is set, or the file is missing, unreadable or over
// MaxFileSize (why it could not be read goes to the log, category "tiv.config").
void Read();
// Saves the whole store to the file. The old file is replaced only once the new one is complete
// on disk; on any failure the old file stays whole and no temporary file is left.
// Only a regular file is ever written. When the file's path is a symbolic link to a regular file
// of the user's own, that file is the one replaced; a path that is, or leads to, anything else
// (a folder, a device, a named pipe, a socket, a dangling link, someone else's file) is left
// untouched and the reason goes to the log (category "tiv.config").
// A file over MaxFileSize is left as it is.
// Returns false when nothing was written (no store, no file, a refused path, an I/O failure);
// LastProblem() then says why.
bool Write();
// Removes the temporary files that a save killed half-way left beside the file (they carry a
// name of their own, "<file name>.tivsave-XXXXXX"). Nothing else is touched: only regular files
// of the user's own with exactly that form of name. Called once at start-up, after Init.
void RemoveStaleSaveFiles();

// Why the last Read or Write (or CheckWritable) went wrong, in the kinds the user is told about.
enum class Problem {
    None,
    ReadOnly, // the folder or the file may not be written (permissions, a read-only disk)
    Full,     // no room left on the disk (or over a quota or a size limit)
    NotAFile, // the path is, or leads to, something that is not a plain file of the user's own
    TooLarge, // the file is over MaxFileSize: neither read nor replaced
    Failed,   // any other failure to write
};
struct ProblemReport {
    Problem kind = Problem::None;
    QString path;   // the configuration file
    QString detail; // the system's words, for the log
};
ProblemReport LastProblem();

// A file larger than this is no configuration file of ours (it holds about twenty entries): it
// is not read, and it is not replaced either; the defaults run.
constexpr qint64 MaxFileSize = qint64(64) * 1024 * 1024;

// Tries the save without replacing anything: the whole text goes to a temporary file beside
// the file, which is removed again. False (with LastProblem set) when the save would fail.
bool CheckWritable();

QVariant Value(const QString &key);
void setValue(const QString &key, const QVariant &value);
bool HasKey(const QString &key);
// Keys in insertion order (empty when uninitialised).
QStringList Keys();

// The version text of the file's comment line, e.g. "1.7 (60)". Set once at start-up.
void SetVersionText(const QString &fullVersion);

// Back to the state at process start: no store, no file, no version text (tests).
void Reset();

// The file text for the current store, exactly as Write saves it.
QString FileText();
// Parses a file text into (key, value) pairs in file order, as Read does.
QList<QPair<QString, QVariant>> Parse(const QString &text);

// The leading decimal number of a text, as the reader takes it from an <integer> or <double>
// element: optional blanks, an optional sign, digits with an optional fraction and exponent.
// No number gives 0; a number too large for a double gives the largest finite double.
double LeadingNumber(QStringView text);

} // namespace TivConfig

// SPDX-License-Identifier: GPL-3.0-or-later
// Platform layer (src/platform): all that differs between desktops, one interface with its
// backends (dummy/, x11/, wayland/, unix/). Uses Qt and the system's libraries only.
#pragma once

#include <string>

// The quick way a later start hands its action to the running instance: the same socket, line
// and answer as TivSingleInstance, spoken with plain system calls and nothing else, so that a
// start bound to a desktop shortcut (tiv-purlex --convert) costs little more than a process.
// It loads no Qt: the launcher (src/launcher.cpp) calls it before the program itself is loaded.
//
// It only finishes what it can finish alone. Whenever nothing answers (no runtime folder, no
// socket, nobody listening), it leaves the start to the program, which claims the instance
// lock, waits for an instance that is still starting and reports the problems it finds. Once a
// request has been sent, its outcome is final: the request is never sent twice.
namespace TivRemoteClient {

enum class Outcome {
    Taken,      // the running instance took the request
    NoInstance, // nobody answered: start the program
    Failed,     // the request was sent (or refused by a socket of another user); see problem
};

struct Result {
    Outcome outcome = Outcome::NoInstance;
    std::string problem; // for Failed: what to tell the user
};

// The request word for a command line that only asks for an action ("convert" for
// --convert, "show" for no argument); null when the line needs the program (--help, two
// options, an unknown one).
const char *RequestWord(int argc, const char *const *argv);

// Where the running instance listens, as TivSingleInstance names it for this user and
// display; empty when the runtime folder is missing or not private (the program then says why).
std::string SocketPath();

// Sends `word` to the instance listening on `socketPath` and waits at most `timeoutMs` for its
// answer.
Result HandOver(const std::string &socketPath, const char *word, int timeoutMs);

} // namespace TivRemoteClient

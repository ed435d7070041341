// SPDX-License-Identifier: GPL-3.0-or-later
// bin/tiv-purlex. A later start usually only hands an action to the running instance (a desktop
// shortcut bound to tiv-purlex --convert), and loading Qt and the libraries it needs costs more
// than the whole hand-over. So this command links nothing but the C library: it offers the action
// to a running instance, and only when none answers loads the program (libexec/tiv-purlex
// beside its bin folder, in the build tree as when installed) and runs it in this same process.
#include "platform/unix/tivremoteclient.h"

#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace {

// How long a later start waits for the running instance to take its request.
constexpr int kSendTimeoutMs = 10000;

// libexec/tiv-purlex/tiv-purlex.so beside the folder of this executable.
std::string programLibrary() {
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return "tiv-purlex.so";
    std::string path(self, static_cast<std::size_t>(length));
    path.resize(path.rfind('/') + 1);
    return path + "../libexec/tiv-purlex/tiv-purlex.so";
}

} // namespace

int main(int argc, char *argv[]) {
    if (const char *word = TivRemoteClient::RequestWord(argc, argv)) {
        const TivRemoteClient::Result result =
            TivRemoteClient::HandOver(TivRemoteClient::SocketPath(), word, kSendTimeoutMs);
        if (result.outcome == TivRemoteClient::Outcome::Taken)
            return 0;
        if (result.outcome == TivRemoteClient::Outcome::Failed) {
            std::fprintf(stderr, "tiv-purlex: %s\n", result.problem.c_str());
            return 1;
        }
    }

    const std::string library = programLibrary();
    void *program = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    using Entry = int (*)(int, char **);
    const auto entry =
        program ? reinterpret_cast<Entry>(::dlsym(program, "tivProgramMain")) : nullptr;
    if (!entry) {
        std::fprintf(stderr, "tiv-purlex: cannot load the program: %s\n", ::dlerror());
        return 1;
    }
    return entry(argc, argv);
}

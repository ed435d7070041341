// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/unix/tivremoteclient.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace TivRemoteClient {

namespace {

// What TivSingleInstance reads: one line, this prefix and the word.
constexpr char kRequestPrefix[] = "tiv-purlex ";
// The longest answer line looked at.
constexpr std::size_t kMaxAnswer = 64;

struct Option {
    const char *name;
    const char *word;
};
// The options that only ask the running instance for something (TivCommandLine's words).
constexpr Option kRequests[] = {
    {"--convert", "convert"}, {"--texts", "texts"}, {"--settings", "settings"},
    {"--about", "about"},     {"--quit", "quit"},
};

std::string environment(const char *name) {
    const char *value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// The folder TivSingleInstance::RuntimeFolder would choose, when it exists and is private.
std::string runtimeFolder() {
    std::string folder = environment("XDG_RUNTIME_DIR");
    if (folder.empty())
        folder = "/tmp/tiv-purlex-" + std::to_string(::getuid());
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid() || (info.st_mode & 077) != 0)
        return std::string();
    return folder;
}

// TivSingleInstance::DisplayKey for displays named in ASCII; empty for any other (the program
// then finds the instance itself).
std::string displayKey() {
    std::string display = environment("DISPLAY");
    if (display.empty())
        display = environment("WAYLAND_DISPLAY");
    const std::size_t colon = display.rfind(':');
    const std::size_t dot = display.rfind('.');
    if (colon != std::string::npos && dot != std::string::npos && dot > colon)
        display.resize(dot);
    std::string key;
    for (const char c : display) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 128)
            return std::string();
        const bool kept = (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') ||
                          (byte >= 'A' && byte <= 'Z') || byte == '-';
        key += kept ? c : '_';
    }
    if (key.empty())
        return "default";
    return key.substr(0, 40);
}

struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

Result failed(const char *why) {
    return {Outcome::Failed, why};
}

} // namespace

const char *RequestWord(int argc, const char *const *argv) {
    if (argc <= 1)
        return "show";
    if (argc != 2)
        return nullptr;
    for (const Option &option : kRequests)
        if (std::strcmp(argv[1], option.name) == 0)
            return option.word;
    return nullptr;
}

std::string SocketPath() {
    // The program runs on xcb unless another platform is chosen, and then needs DISPLAY; without
    // it, the program says so.
    const std::string platform = environment("QT_QPA_PLATFORM");
    if ((platform.empty() || platform.rfind("xcb", 0) == 0) && environment("DISPLAY").empty())
        return std::string();
    const std::string folder = runtimeFolder();
    const std::string key = displayKey();
    if (folder.empty() || key.empty())
        return std::string();
    return folder + "/tiv-purlex-" + key + ".socket";
}

Result HandOver(const std::string &socketPath, const char *word, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);

    sockaddr_un address{};
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path)
        return {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.data(), socketPath.size());

    // Only a socket of this user's is spoken to; anything else is the program's to report.
    struct stat info {};
    if (::lstat(socketPath.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) ||
        info.st_uid != ::getuid())
        return {};
    const Descriptor socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    if (socket.fd < 0)
        return {};
    // Refused: a socket left behind, or an instance that is not listening yet.
    if (::connect(socket.fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return {};
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(socket.fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
        peer.uid != ::getuid())
        return {};

    const std::string line = std::string(kRequestPrefix) + word + '\n';
    if (::send(socket.fd, line.data(), line.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(line.size()))
        return failed("cannot send the request");

    std::string answer;
    while (answer.find('\n') == std::string::npos && answer.size() <= kMaxAnswer) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd waiting{socket.fd, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, left > 0 ? int(left) : 0);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return failed("the running Tiv Purlex did not take the request");
        char chunk[16];
        const ssize_t got = ::read(socket.fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return failed("the running Tiv Purlex closed the connection");
        answer.append(chunk, static_cast<std::size_t>(got));
    }
    if (answer.rfind("ok\n", 0) != 0)
        return failed("the running Tiv Purlex refused the request");
    return {Outcome::Taken, std::string()};
}

} // namespace TivRemoteClient

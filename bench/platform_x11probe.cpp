// SPDX-License-Identifier: GPL-3.0-or-later
// Measuring helper for the clipboard benchmarks under X11 (bench/*.sh): it acts and then waits
// for the CLIPBOARD selection to get a new owner, which XFixes reports the moment the X server
// makes the change. Times are wall-clock seconds with microseconds (the form of bash's
// $EPOCHREALTIME and of tiv_richowner's reports), printed as "START END".
//
//   bench_platform_x11probe press KEYS [JITTER_MS]   waits a random 0..JITTER_MS, then presses
//       KEYS (ctrl+shift, alt+shift, ...) through the XTEST extension, as xdotool does; they are
//       let go once the owner has changed (or after a second)
//   bench_platform_x11probe tap KEYS [HOLD_MS] [JITTER_MS]  waits a random 0..JITTER_MS, holds
//       KEYS for HOLD_MS (default 100), lets them go and times from that moment
//   bench_platform_x11probe run COMMAND              runs COMMAND with /bin/sh and waits for it
//   bench_platform_x11probe fetch [TARGET...]        for reference, the floor of a conversion: a
//       bare Xlib client reads the clipboard's UTF8_STRING whole (INCR included), then each
//       further TARGET in turn (text/html: what a program that keeps the original for undoing
//       reads too), and takes the clipboard; times from its first request, then prints the bytes
//       of UTF8_STRING
//   bench_platform_x11probe watch                    prints every owner change until killed
//   bench_platform_x11probe poll [modifiers]         for reference: a Qt program that only runs
//       a 75 ms timer (reading the modifier keys through Qt at each tick) until killed
//   bench_platform_x11probe react KEYS               for reference, the least any program could
//       take to react to a tap of a key combination: a bare Xlib client that, on the XKB notice
//       that KEYS are up again after being down together, reads the clipboard's text
//       (UTF8_STRING) and takes the clipboard with the key's time, until killed. It serves
//       nothing: requests for its clipboard are refused.
//
// The wait for the change ends after TIV_PROBE_TIMEOUT_MS (default 15000); then it prints
// "timeout" and exits with 1.
// Qt before Xlib, whose macros (None, Bool, ...) would break Qt's headers.
#include <QGuiApplication>
#include <QTimer>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <dlfcn.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

extern char **environ;

namespace {

double now() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double monotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

struct Probe {
    Display *display = nullptr;
    Atom clipboard = None;
    int xfixesEvent = 0;

    bool open() {
        display = XOpenDisplay(nullptr);
        if (!display)
            return false;
        int error = 0;
        if (!XFixesQueryExtension(display, &xfixesEvent, &error))
            return false;
        clipboard = XInternAtom(display, "CLIPBOARD", False);
        XFixesSelectSelectionInput(display, DefaultRootWindow(display), clipboard,
                                   XFixesSetSelectionOwnerNotifyMask);
        XSync(display, False);
        return true;
    }

    // Waits up to `ms` for the next change of owner; its time, or a negative value. `owner`
    // receives the new owner window.
    double waitForChange(double ms, Window *owner = nullptr, Time *selectionTime = nullptr) {
        const double end = monotonicMs() + ms;
        for (;;) {
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == xfixesEvent + XFixesSelectionNotify) {
                    const double at = now();
                    const auto &notify =
                        reinterpret_cast<const XFixesSelectionNotifyEvent &>(event);
                    if (notify.selection != clipboard)
                        continue;
                    if (owner)
                        *owner = notify.owner;
                    if (selectionTime)
                        *selectionTime = notify.selection_timestamp;
                    return at;
                }
            }
            const double left = end - monotonicMs();
            if (left <= 0)
                return -1;
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            ::poll(&fd, 1, int(left) + 1);
        }
    }
};

double timeoutMs() {
    const char *value = std::getenv("TIV_PROBE_TIMEOUT_MS");
    return value ? std::atof(value) : 15000.0;
}

// XTEST through the library xdotool uses; its development header is not needed for one call.
using FakeKeyEvent = int (*)(Display *, unsigned int, Bool, unsigned long);

FakeKeyEvent loadFakeKeyEvent() {
    void *library = dlopen("libXtst.so.6", RTLD_NOW);
    if (!library)
        return nullptr;
    return reinterpret_cast<FakeKeyEvent>(dlsym(library, "XTestFakeKeyEvent"));
}

std::vector<KeyCode> keyCodes(Display *display, const std::string &keys) {
    std::vector<KeyCode> codes;
    std::size_t start = 0;
    while (start <= keys.size()) {
        const std::size_t plus = keys.find('+', start);
        const std::string name =
            keys.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        const char *sym = name == "ctrl"    ? "Control_L"
                          : name == "shift" ? "Shift_L"
                          : name == "alt"   ? "Alt_L"
                          : name == "super" ? "Super_L"
                                            : name.c_str();
        const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(sym));
        if (code == 0) {
            std::fprintf(stderr, "unknown key %s\n", name.c_str());
            return {};
        }
        codes.push_back(code);
        if (plus == std::string::npos)
            break;
        start = plus + 1;
    }
    return codes;
}

int press(Probe &probe, const std::string &keys, int jitterMs) {
    const FakeKeyEvent fake = loadFakeKeyEvent();
    if (!fake) {
        std::fprintf(stderr, "libXtst.so.6 is not available\n");
        return 2;
    }
    const std::vector<KeyCode> codes = keyCodes(probe.display, keys);
    if (codes.empty())
        return 2;
    if (jitterMs > 0) {
        std::random_device seed;
        std::mt19937 random(seed());
        usleep(useconds_t(std::uniform_int_distribution<int>(0, jitterMs * 1000)(random)));
    }
    // Changes already under way are not this press's.
    XSync(probe.display, False);
    while (XPending(probe.display)) {
        XEvent event;
        XNextEvent(probe.display, &event);
    }

    const double start = now();
    for (KeyCode code : codes)
        fake(probe.display, code, True, CurrentTime);
    XFlush(probe.display);
    // Held at most a second: longer, and the program takes it for a held combination.
    double end = probe.waitForChange(1000);
    for (auto code = codes.rbegin(); code != codes.rend(); ++code)
        fake(probe.display, *code, False, CurrentTime);
    XFlush(probe.display);
    if (end < 0)
        end = probe.waitForChange(timeoutMs() - 1000);
    XSync(probe.display, False);
    if (end < 0) {
        std::printf("timeout\n");
        return 1;
    }
    std::printf("%.6f %.6f\n", start, end);
    return 0;
}

// A tap: the keys go down, stay for `holdMs`, and come up; the time runs from their release.
int tap(Probe &probe, const std::string &keys, int holdMs, int jitterMs) {
    const FakeKeyEvent fake = loadFakeKeyEvent();
    if (!fake) {
        std::fprintf(stderr, "libXtst.so.6 is not available\n");
        return 2;
    }
    const std::vector<KeyCode> codes = keyCodes(probe.display, keys);
    if (codes.empty())
        return 2;
    if (jitterMs > 0) {
        std::random_device seed;
        std::mt19937 random(seed());
        usleep(useconds_t(std::uniform_int_distribution<int>(0, jitterMs * 1000)(random)));
    }
    for (KeyCode code : codes)
        fake(probe.display, code, True, CurrentTime);
    XFlush(probe.display);
    usleep(useconds_t(holdMs) * 1000);
    // A change while the keys were down is not this tap's.
    XSync(probe.display, False);
    while (XPending(probe.display)) {
        XEvent event;
        XNextEvent(probe.display, &event);
    }
    const double start = now();
    for (auto code = codes.rbegin(); code != codes.rend(); ++code)
        fake(probe.display, *code, False, CurrentTime);
    XFlush(probe.display);
    const double end = probe.waitForChange(timeoutMs());
    if (end < 0) {
        std::printf("timeout\n");
        return 1;
    }
    std::printf("%.6f %.6f\n", start, end);
    return 0;
}

int run(Probe &probe, const char *command) {
    const char *argv[] = {"sh", "-c", command, nullptr};
    const double start = now();
    pid_t child = 0;
    if (posix_spawn(&child, "/bin/sh", nullptr, nullptr, const_cast<char **>(argv), environ) != 0) {
        std::perror("posix_spawn");
        return 2;
    }
    const double end = probe.waitForChange(timeoutMs());
    int status = 0;
    waitpid(child, &status, 0);
    if (end < 0) {
        std::printf("timeout\n");
        return 1;
    }
    std::printf("%.6f %.6f\n", start, end);
    return 0;
}

// The floor of a conversion: the least any X11 program does to replace another program's text
// by a plain copy of it. A bare Xlib client asks for UTF8_STRING, reads it whole (through INCR
// when the owner sends it in pieces), reads each of `more` the same way, and takes the
// clipboard; timed from its first request to the new ownership. It serves nothing afterwards,
// and prints the bytes of the text it read after the times.
int fetch(Probe &probe, const std::vector<std::string> &more) {
    Display *display = probe.display;
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, window, PropertyChangeMask);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom incr = XInternAtom(display, "INCR", False);
    const Atom property = XInternAtom(display, "TIV_PROBE_TEXT", False);
    std::vector<Atom> targets{utf8};
    for (const std::string &name : more)
        targets.push_back(XInternAtom(display, name.c_str(), False));
    XSync(display, False);
    std::vector<unsigned char> data;
    // Takes the property's value, deleting it (which asks an INCR owner for the next piece).
    auto take = [&](Atom *type) {
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char *value = nullptr;
        XGetWindowProperty(display, window, property, 0, 1L << 26, True, AnyPropertyType, type,
                           &format, &items, &after, &value);
        const std::size_t bytes = items * std::size_t(format / 8);
        if (value && *type != incr)
            data.insert(data.end(), value, value + bytes);
        if (value)
            XFree(value);
        return bytes;
    };

    const double start = now();
    std::size_t textBytes = 0;
    for (const Atom target : targets) {
        data.clear();
        XConvertSelection(display, probe.clipboard, target, property, window, CurrentTime);
        XEvent event;
        do
            XNextEvent(display, &event);
        while (event.type != SelectionNotify);
        if (event.xselection.property == None) {
            std::printf("refused\n");
            return 1;
        }
        Atom type = None;
        take(&type);
        if (type == incr) {
            for (;;) {
                XNextEvent(display, &event);
                if (event.type != PropertyNotify || event.xproperty.atom != property ||
                    event.xproperty.state != PropertyNewValue)
                    continue;
                if (take(&type) == 0)
                    break;
            }
        }
        if (target == utf8)
            textBytes = data.size();
    }
    XSetSelectionOwner(display, probe.clipboard, window, CurrentTime);
    XFlush(display);
    const double end = probe.waitForChange(timeoutMs());
    if (end < 0) {
        std::printf("timeout\n");
        return 1;
    }
    std::printf("%.6f %.6f %zu\n", start, end, textBytes);
    return 0;
}

int watch(Probe &probe) {
    for (;;) {
        Window owner = None;
        Time selectionTime = 0;
        const double at = probe.waitForChange(1e9, &owner, &selectionTime);
        if (at >= 0) {
            std::printf("%.6f owner 0x%lx selection-time %lu\n", at, owner, selectionTime);
            std::fflush(stdout);
        }
    }
}

// The least a program polling every 75 ms costs, for comparison with the idle program.
int poll(int argc, char **argv, bool modifiers) {
    QGuiApplication app(argc, argv);
    QTimer timer;
    int seen = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (modifiers)
            seen |= int(QGuiApplication::queryKeyboardModifiers());
    });
    timer.start(75);
    return QGuiApplication::exec() + (seen & 0);
}

unsigned int modifierMask(const std::string &keys) {
    unsigned int mask = 0;
    std::size_t start = 0;
    while (start <= keys.size()) {
        const std::size_t plus = keys.find('+', start);
        const std::string name =
            keys.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        mask |= name == "ctrl"    ? ControlMask
                : name == "shift" ? ShiftMask
                : name == "alt"   ? Mod1Mask
                : name == "super" ? Mod4Mask
                                  : 0;
        if (plus == std::string::npos)
            break;
        start = plus + 1;
    }
    return mask;
}

int react(const std::string &keys) {
    Display *display = XOpenDisplay(nullptr);
    int opcode = 0, xkbEvent = 0, xkbError = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (!display || !XkbQueryExtension(display, &opcode, &xkbEvent, &xkbError, &major, &minor)) {
        std::fprintf(stderr, "no X display with XKB\n");
        return 2;
    }
    const unsigned int wanted = modifierMask(keys);
    XkbSelectEventDetails(display, XkbUseCoreKbd, XkbStateNotify, XkbModifierStateMask,
                          XkbModifierStateMask);
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom property = XInternAtom(display, "TIV_PROBE_TEXT", False);
    bool down = false;
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == SelectionRequest) {
            // Refused: a SelectionNotify without a property.
            const XSelectionRequestEvent &request = event.xselectionrequest;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.property = None;
            reply.xselection.time = request.time;
            XSendEvent(display, request.requestor, False, 0, &reply);
            XFlush(display);
            continue;
        }
        if (event.type != xkbEvent)
            continue;
        const auto &xkb = reinterpret_cast<const XkbEvent &>(event);
        if (xkb.any.xkb_type != XkbStateNotify)
            continue;
        const bool now = (xkb.state.mods & wanted) == wanted;
        if (!now && down) {
            XConvertSelection(display, clipboard, utf8, property, window, xkb.state.time);
            XEvent answer;
            do
                XNextEvent(display, &answer);
            while (answer.type != SelectionNotify);
            if (answer.xselection.property != None) {
                Atom type = None;
                int format = 0;
                unsigned long items = 0, after = 0;
                unsigned char *data = nullptr;
                XGetWindowProperty(display, window, property, 0, 1 << 24, True, AnyPropertyType,
                                   &type, &format, &items, &after, &data);
                if (data)
                    XFree(data);
            }
            XSetSelectionOwner(display, clipboard, window, xkb.state.time);
            XFlush(display);
        }
        down = now;
    }
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: %s press KEYS [JITTER_MS] | tap KEYS [HOLD_MS] [JITTER_MS] | run "
                     "COMMAND | fetch [TARGET...] | watch | poll | react KEYS\n",
                     argv[0]);
        return 2;
    }
    if (std::strcmp(argv[1], "poll") == 0)
        return poll(argc, argv, argc >= 3 && std::strcmp(argv[2], "modifiers") == 0);
    if (std::strcmp(argv[1], "react") == 0 && argc >= 3)
        return react(argv[2]);
    Probe probe;
    if (!probe.open()) {
        std::fprintf(stderr, "no X display with XFixes\n");
        return 2;
    }
    const std::string command = argv[1];
    if (command == "press" && argc >= 3)
        return press(probe, argv[2], argc >= 4 ? std::atoi(argv[3]) : 0);
    if (command == "tap" && argc >= 3)
        return tap(probe, argv[2], argc >= 4 ? std::atoi(argv[3]) : 100,
                   argc >= 5 ? std::atoi(argv[4]) : 0);
    if (command == "run" && argc >= 3)
        return run(probe, argv[2]);
    if (command == "watch")
        return watch(probe);
    if (command == "fetch")
        return fetch(probe, std::vector<std::string>(argv + 2, argv + argc));
    std::fprintf(stderr,
                 "usage: %s press KEYS [JITTER_MS] | tap KEYS [HOLD_MS] [JITTER_MS] | run COMMAND "
                 "| fetch [TARGET...] | watch | poll | react KEYS\n",
                 argv[0]);
    return 2;
}

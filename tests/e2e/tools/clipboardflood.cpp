// SPDX-License-Identifier: GPL-3.0-or-later
// Another program that changes the clipboard's owner again and again, for the flood test: it
// takes the CLIPBOARD selection RATE times a second for SECONDS seconds, by turns with two windows
// of its own (each take is a new owner), answering every request at once with a text of its own
// ("flood N"), then ends, leaving the clipboard without an owner. Plain xcb, no toolkit.
//   tiv_clipboardflood RATE SECONDS
// Prints "flooding" when it starts and "done N CPU" when it ends: the number of takes and the
// processor time it used meanwhile, in seconds (user + system).
#include <xcb/xcb.h>

#include <poll.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
xcb_atom_t atom(xcb_connection_t *c, const char *name) {
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}
} // namespace

int main(int argc, char **argv) {
    if (argc < 3)
        return 2;
    const int rate = std::max(1, std::atoi(argv[1]));
    const double seconds = std::atof(argv[2]);
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 2;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_window_t windows[2];
    for (xcb_window_t &window : windows) {
        window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    }
    const xcb_atom_t clipboard = atom(c, "CLIPBOARD");
    const xcb_atom_t targets = atom(c, "TARGETS");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    std::puts("flooding");
    std::fflush(stdout);

    using Clock = std::chrono::steady_clock;
    const double cpuBefore = cpuSeconds();
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    const auto period = std::chrono::duration<double>(1.0 / rate);
    long takes = 0;
    std::string text;
    for (;;) {
        const auto now = Clock::now();
        if (now >= end)
            break;
        const auto due = start + std::chrono::duration_cast<Clock::duration>(period * takes);
        if (now >= due) {
            xcb_set_selection_owner(c, windows[takes % 2], clipboard, XCB_CURRENT_TIME);
            ++takes;
            text = "flood " + std::to_string(takes);
            xcb_flush(c);
        }
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            if ((event->response_type & 0x7F) == XCB_SELECTION_REQUEST) {
                const auto *r = reinterpret_cast<const xcb_selection_request_event_t *>(event);
                xcb_atom_t property = r->property;
                if (r->target == targets) {
                    const xcb_atom_t offered[] = {targets, utf8};
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, r->property,
                                        XCB_ATOM_ATOM, 32, 2, offered);
                } else if (r->target == utf8) {
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, r->property, utf8,
                                        8, uint32_t(text.size()), text.data());
                } else {
                    property = XCB_ATOM_NONE;
                }
                xcb_selection_notify_event_t answer{};
                answer.response_type = XCB_SELECTION_NOTIFY;
                answer.time = r->time;
                answer.requestor = r->requestor;
                answer.selection = r->selection;
                answer.target = r->target;
                answer.property = property;
                xcb_send_event(c, 0, r->requestor, XCB_EVENT_MASK_NO_EVENT,
                               reinterpret_cast<const char *>(&answer));
                xcb_flush(c);
            }
            std::free(event);
        }
        const auto next = start + std::chrono::duration_cast<Clock::duration>(period * takes);
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now());
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&fd, 1, int(std::max<long>(0, wait.count())));
        if (xcb_connection_has_error(c))
            return 1;
    }
    std::printf("done %ld %.3f\n", takes, cpuSeconds() - cpuBefore);
    xcb_disconnect(c);
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// How long a window's event loop stays deaf: sends the window manager's _NET_WM_PING to a window
// every INTERVAL_MS for SECONDS and prints the longest wait for its answer in milliseconds (a
// ping still unanswered at the end counts until then), then the number of pings and answers.
//
//   bench_platform_x11ping WINDOW_ID SECONDS [INTERVAL_MS]
//
// SIGINT or SIGTERM ends it early, with the figures up to then.
#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
volatile sig_atomic_t stopped = 0;
void stop(int) {
    stopped = 1;
}

using Clock = std::chrono::steady_clock;

xcb_atom_t atom(xcb_connection_t *c, const char *name) {
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

double msBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}
} // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s WINDOW_ID SECONDS [INTERVAL_MS]\n", argv[0]);
        return 2;
    }
    const auto window = xcb_window_t(std::strtoul(argv[1], nullptr, 0));
    const double seconds = std::atof(argv[2]);
    const int intervalMs = argc > 3 ? std::atoi(argv[3]) : 50;

    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 2;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t ping = atom(c, "_NET_WM_PING");
    // The answer goes to the root window, for the clients that listen there to structure
    // changes (Qt sends it so) or to changes of its children (as window managers expect).
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    struct sigaction action {};
    action.sa_handler = stop;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + std::chrono::milliseconds(int(seconds * 1000));
    std::vector<Clock::time_point> sent;
    std::vector<bool> answered;
    Clock::time_point next = start;
    double longest = 0;
    int answers = 0;
    while (Clock::now() < end && !stopped) {
        const Clock::time_point now = Clock::now();
        if (now >= next) {
            xcb_client_message_event_t message{};
            message.response_type = XCB_CLIENT_MESSAGE;
            message.format = 32;
            message.window = window;
            message.type = protocols;
            message.data.data32[0] = ping;
            message.data.data32[1] = uint32_t(sent.size() + 1); // the ping's number as its time
            message.data.data32[2] = window;
            xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char *>(&message));
            xcb_flush(c);
            sent.push_back(now);
            answered.push_back(false);
            next += std::chrono::milliseconds(intervalMs);
        }
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&fd, 1, std::max(0, int(msBetween(Clock::now(), std::min(next, end))) + 1));
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
                const auto *m = reinterpret_cast<const xcb_client_message_event_t *>(event);
                const uint32_t number = m->data.data32[1];
                if (m->data.data32[0] == ping && m->window == root && number >= 1 &&
                    number <= sent.size() && !answered[number - 1]) {
                    answered[number - 1] = true;
                    ++answers;
                    longest = std::max(longest, msBetween(sent[number - 1], Clock::now()));
                }
            }
            std::free(event);
        }
        if (xcb_connection_has_error(c))
            return 1;
    }
    const Clock::time_point stop = Clock::now();
    for (size_t i = 0; i < sent.size(); ++i)
        if (!answered[i])
            longest = std::max(longest, msBetween(sent[i], stop));
    std::printf("%.1f %zu %d\n", longest, sent.size(), answers);
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// A Wayland program that changes the clipboard again and again, for the flood benchmark on
// Wayland: through data-control it puts a new copy on the clipboard RATE times a second for
// SECONDS seconds (each copy a source of its own, offering plain text), answering every paste at
// once with a text of its own ("flood N"), then ends, leaving the clipboard without a copy.
//   tiv_wlflood RATE SECONDS
// Prints "flooding" when it starts and "done N CPU" when it ends: the number of copies and the
// processor time it used meanwhile, in seconds (user + system).
#include "wlr-data-control-unstable-v1-client.h"

#include <wayland-client.h>

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct State {
    wl_seat *seat = nullptr;
    zwlr_data_control_manager_v1 *manager = nullptr;
    // The compositor's offer of the clipboard as it is now (ours or anybody's), let go at the
    // next one.
    zwlr_data_control_offer_v1 *offer = nullptr;
};

// One copy: its source and the text it answers with.
struct Copy {
    zwlr_data_control_source_v1 *source = nullptr;
    std::string text;
};

void global(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t) {
    auto *state = static_cast<State *>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !state->seat)
        state->seat =
            static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0)
        state->manager = static_cast<zwlr_data_control_manager_v1 *>(
            wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1));
}

void globalRemove(void *, wl_registry *, uint32_t) {}

void send(void *data, zwlr_data_control_source_v1 *, const char *, int32_t fd) {
    const std::string &text = static_cast<Copy *>(data)->text;
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = write(fd, text.data() + done, text.size() - done);
        if (put <= 0)
            break;
        done += std::size_t(put);
    }
    close(fd);
}

// The next copy replaced this one: it goes.
void cancelled(void *data, zwlr_data_control_source_v1 *source) {
    zwlr_data_control_source_v1_destroy(source);
    delete static_cast<Copy *>(data);
}

// What the compositor says of the clipboard to every data-control client, this one included:
// only the offers are kept track of, so that they do not pile up.
void dataOffer(void *, zwlr_data_control_device_v1 *, zwlr_data_control_offer_v1 *) {}
void selection(void *data, zwlr_data_control_device_v1 *, zwlr_data_control_offer_v1 *offer) {
    auto *state = static_cast<State *>(data);
    if (state->offer && state->offer != offer)
        zwlr_data_control_offer_v1_destroy(state->offer);
    state->offer = offer;
}
void finished(void *, zwlr_data_control_device_v1 *) {}
void primarySelection(void *, zwlr_data_control_device_v1 *, zwlr_data_control_offer_v1 *offer) {
    if (offer)
        zwlr_data_control_offer_v1_destroy(offer);
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Reads and handles what the compositor sent, waiting at most `ms` for it.
bool dispatchFor(wl_display *display, int ms) {
    while (wl_display_prepare_read(display) != 0) {
        if (wl_display_dispatch_pending(display) < 0)
            return false;
    }
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display);
        return false;
    }
    pollfd fd{wl_display_get_fd(display), POLLIN, 0};
    if (::poll(&fd, 1, ms) > 0) {
        if (wl_display_read_events(display) < 0)
            return false;
    } else {
        wl_display_cancel_read(display);
    }
    return wl_display_dispatch_pending(display) >= 0;
}

} // namespace

int main(int argc, char **argv) {
    // Ends with the benchmark that started it, however that ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    signal(SIGPIPE, SIG_IGN);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s RATE SECONDS\n", argv[0]);
        return 2;
    }
    const int rate = std::max(1, std::atoi(argv[1]));
    const double seconds = std::atof(argv[2]);

    wl_display *display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "no Wayland display\n");
        return 1;
    }
    State state;
    static const wl_registry_listener registryListener = {global, globalRemove};
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &state);
    wl_display_roundtrip(display);
    if (!state.seat || !state.manager) {
        std::fprintf(stderr, "no seat or no data-control\n");
        return 1;
    }
    zwlr_data_control_device_v1 *device =
        zwlr_data_control_manager_v1_get_data_device(state.manager, state.seat);
    static const zwlr_data_control_device_v1_listener deviceListener = {dataOffer, selection,
                                                                        finished, primarySelection};
    zwlr_data_control_device_v1_add_listener(device, &deviceListener, &state);
    wl_display_roundtrip(display);
    std::puts("flooding");
    std::fflush(stdout);

    static const zwlr_data_control_source_v1_listener sourceListener = {send, cancelled};
    using Clock = std::chrono::steady_clock;
    const double cpuBefore = cpuSeconds();
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    const auto period = std::chrono::duration<double>(1.0 / rate);
    long takes = 0;
    for (;;) {
        const auto now = Clock::now();
        if (now >= end)
            break;
        const auto due = start + std::chrono::duration_cast<Clock::duration>(period * takes);
        if (now >= due) {
            ++takes;
            auto *copy = new Copy;
            copy->text = "flood " + std::to_string(takes);
            copy->source = zwlr_data_control_manager_v1_create_data_source(state.manager);
            zwlr_data_control_source_v1_add_listener(copy->source, &sourceListener, copy);
            zwlr_data_control_source_v1_offer(copy->source, "text/plain;charset=utf-8");
            zwlr_data_control_source_v1_offer(copy->source, "UTF8_STRING");
            zwlr_data_control_device_v1_set_selection(device, copy->source);
        }
        const auto next = start + std::chrono::duration_cast<Clock::duration>(period * takes);
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now());
        if (!dispatchFor(display, int(std::max<long>(0, wait.count()))))
            return 1;
    }
    // The clipboard is left empty, as when a program that copied ends.
    zwlr_data_control_device_v1_set_selection(device, nullptr);
    wl_display_roundtrip(display);
    std::printf("done %ld %.3f\n", takes, cpuSeconds() - cpuBefore);
    std::fflush(stdout);
    wl_display_disconnect(display);
    return 0;
}

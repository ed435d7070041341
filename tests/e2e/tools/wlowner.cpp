// SPDX-License-Identifier: GPL-3.0-or-later
// A Wayland program's copy, for the tests: takes the clipboard through data-control with the bytes
// of FILE offered under each of the given mime types, exactly those, and serves them until
// another program copies. With --silent it takes every paste request and never answers.
//   tiv_wlowner TYPE[,TYPE...] FILE [--silent]
// Prints "ready T" once the compositor has the new selection, T the wall-clock time then (as
// bash's $EPOCHREALTIME), for the benchmarks.
#include "wlr-data-control-unstable-v1-client.h"

#include <wayland-client.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct State {
    wl_seat *seat = nullptr;
    zwlr_data_control_manager_v1 *manager = nullptr;
    std::string bytes;
    bool silent = false;
    bool cancelled = false;
    std::vector<int> held; // requests a silent owner keeps unanswered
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
    auto *state = static_cast<State *>(data);
    if (state->silent) {
        state->held.push_back(fd);
        return;
    }
    std::size_t done = 0;
    while (done < state->bytes.size()) {
        const ssize_t put = write(fd, state->bytes.data() + done, state->bytes.size() - done);
        if (put <= 0)
            break;
        done += std::size_t(put);
    }
    close(fd);
}

void cancelled(void *data, zwlr_data_control_source_v1 *) {
    static_cast<State *>(data)->cancelled = true;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TYPE[,TYPE...] FILE [--silent]\n", argv[0]);
        return 2;
    }
    // Ends with the test that started it, however that ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    signal(SIGPIPE, SIG_IGN);
    State state;
    state.silent = argc > 3 && std::strcmp(argv[3], "--silent") == 0;
    std::ifstream file(argv[2], std::ios::binary);
    state.bytes.assign(std::istreambuf_iterator<char>(file), {});

    wl_display *display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "no Wayland display\n");
        return 1;
    }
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
    zwlr_data_control_source_v1 *source =
        zwlr_data_control_manager_v1_create_data_source(state.manager);
    static const zwlr_data_control_source_v1_listener sourceListener = {send, cancelled};
    zwlr_data_control_source_v1_add_listener(source, &sourceListener, &state);
    std::string types = argv[1];
    for (std::size_t start = 0; start <= types.size();) {
        const std::size_t end = std::min(types.find(',', start), types.size());
        zwlr_data_control_source_v1_offer(source, types.substr(start, end - start).c_str());
        start = end + 1;
    }
    zwlr_data_control_device_v1_set_selection(device, source);
    wl_display_roundtrip(display);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::printf("ready %lld.%06ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec / 1000);
    std::fflush(stdout);
    while (!state.cancelled && wl_display_dispatch(display) >= 0) {
    }
    for (int fd : state.held)
        close(fd);
    zwlr_data_control_source_v1_destroy(source);
    zwlr_data_control_device_v1_destroy(device);
    wl_display_disconnect(display);
    return 0;
}

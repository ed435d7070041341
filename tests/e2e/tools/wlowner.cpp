// SPDX-License-Identifier: GPL-3.0-or-later
// A Wayland program's copy, for the tests: takes the clipboard through data-control with the bytes
// of FILE offered under each of the given mime types, exactly those, and serves them until
// another program copies. More TYPE FILE pairs give a copy with several forms (styled text with a
// picture, say), each type its own bytes. With --silent it takes every paste request and never
// answers; with --silent-for TYPE only the requests for that type.
//   tiv_wlowner TYPE[,TYPE...] FILE [TYPE[,TYPE...] FILE]... [--silent | --silent-for TYPE]
// Prints "ready T" once the compositor has the new selection, T the wall-clock time then (as
// bash's $EPOCHREALTIME), for the benchmarks.
#include "wlr-data-control-unstable-v1-client.h"

#include <wayland-client.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Form {
    std::vector<std::string> types;
    std::string bytes;
};

struct State {
    wl_seat *seat = nullptr;
    zwlr_data_control_manager_v1 *manager = nullptr;
    std::vector<Form> forms;
    bool silent = false;
    std::string silentType; // only this type's requests go unanswered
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

void send(void *data, zwlr_data_control_source_v1 *, const char *type, int32_t fd) {
    auto *state = static_cast<State *>(data);
    if (state->silent || state->silentType == type) {
        state->held.push_back(fd);
        return;
    }
    // A type never offered gets the first form's bytes.
    const std::string *bytes = &state->forms.front().bytes;
    for (const Form &form : state->forms) {
        for (const std::string &offered : form.types) {
            if (offered == type)
                bytes = &form.bytes;
        }
    }
    std::size_t done = 0;
    while (done < bytes->size()) {
        const ssize_t put = write(fd, bytes->data() + done, bytes->size() - done);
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
    // Ends with the test that started it, however that ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    signal(SIGPIPE, SIG_IGN);
    State state;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--silent") {
            state.silent = true;
        } else if (arg == "--silent-for" && i + 1 < argc) {
            state.silentType = argv[++i];
        } else if (i + 1 < argc) {
            Form form;
            for (std::size_t start = 0; start <= arg.size();) {
                const std::size_t end = std::min(arg.find(',', start), arg.size());
                form.types.push_back(arg.substr(start, end - start));
                start = end + 1;
            }
            std::ifstream file(argv[++i], std::ios::binary);
            form.bytes.assign(std::istreambuf_iterator<char>(file), {});
            state.forms.push_back(std::move(form));
        } else {
            state.forms.clear();
            break;
        }
    }
    if (state.forms.empty()) {
        std::fprintf(stderr,
                     "usage: %s TYPE[,TYPE...] FILE [TYPE[,TYPE...] FILE]... "
                     "[--silent | --silent-for TYPE]\n",
                     argv[0]);
        return 2;
    }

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
    for (const Form &form : state.forms) {
        for (const std::string &type : form.types)
            zwlr_data_control_source_v1_offer(source, type.c_str());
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

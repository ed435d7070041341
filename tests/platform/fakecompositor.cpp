// SPDX-License-Identifier: GPL-3.0-or-later
// A compositor of the tests' own that offers nothing but a seat and the standard data-control
// protocol (ext_data_control_manager_v1), which no compositor on the test machine has: enough for
// clients to copy and paste through it. Every new device is first shown a primary-selection
// offer that nobody serves, as real compositors show the primary selection.
// SIGUSR1 takes the seat away: every device is told it is finished.
// The line "late" on its input holds back what it sends to every client but the one that set the
// selection last, as a busy compositor (or a reader whose thread is slow to run) would: the
// events stay queued, in order, until the line "now". It answers each line with "ok".
//   tiv_fakecompositor SOCKET-NAME     (in $XDG_RUNTIME_DIR; prints "ready" once listening)
#include "ext-data-control-v1-server.h"

#include <wayland-server.h>

#include <errno.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct Source {
    wl_resource *resource;
    std::vector<std::string> types;
};

wl_display *display = nullptr;
std::vector<wl_resource *> devices;
std::map<int, Source> sources; // by id, so that offers outlive their source safely
int nextSourceId = 1;
int selection = 0; // the id of the selection's source, 0 for none
bool late = false;
wl_client *setter = nullptr; // the client that set the selection last
wl_listener setterGone;
wl_event_source *commands = nullptr;

// ---- Offers: what a device is shown of a source ----
void offerReceive(wl_client *, wl_resource *offer, const char *mimeType, int32_t fd) {
    const int id = int(reinterpret_cast<intptr_t>(wl_resource_get_user_data(offer)));
    const auto source = sources.find(id);
    if (source != sources.end())
        ext_data_control_source_v1_send_send(source->second.resource, mimeType, fd);
    close(fd);
}
void destroyResource(wl_client *, wl_resource *resource) {
    wl_resource_destroy(resource);
}
const struct ext_data_control_offer_v1_interface offerImpl = {offerReceive, destroyResource};

wl_resource *makeOffer(wl_resource *device, int sourceId, const std::vector<std::string> &types) {
    wl_resource *offer =
        wl_resource_create(wl_resource_get_client(device), &ext_data_control_offer_v1_interface,
                           wl_resource_get_version(device), 0);
    wl_resource_set_implementation(offer, &offerImpl, reinterpret_cast<void *>(intptr_t(sourceId)),
                                   nullptr);
    ext_data_control_device_v1_send_data_offer(device, offer);
    for (const std::string &type : types)
        ext_data_control_offer_v1_send_offer(offer, type.c_str());
    return offer;
}

void showSelection(wl_resource *device) {
    const auto source = sources.find(selection);
    if (source == sources.end()) {
        ext_data_control_device_v1_send_selection(device, nullptr);
        return;
    }
    ext_data_control_device_v1_send_selection(device,
                                              makeOffer(device, selection, source->second.types));
}

void setSelection(int sourceId) {
    const int previous = selection;
    selection = sourceId;
    if (previous != sourceId) {
        const auto old = sources.find(previous);
        if (old != sources.end())
            ext_data_control_source_v1_send_cancelled(old->second.resource);
    }
    for (wl_resource *device : devices)
        showSelection(device);
}

// ---- Sources ----
void sourceOffer(wl_client *, wl_resource *source, const char *mimeType) {
    const int id = int(reinterpret_cast<intptr_t>(wl_resource_get_user_data(source)));
    sources[id].types.emplace_back(mimeType);
}
const struct ext_data_control_source_v1_interface sourceImpl = {sourceOffer, destroyResource};
void sourceDestroyed(wl_resource *source) {
    const int id = int(reinterpret_cast<intptr_t>(wl_resource_get_user_data(source)));
    sources.erase(id);
    if (selection == id)
        setSelection(0);
}

// ---- Devices ----
void deviceSetSelection(wl_client *client, wl_resource *, wl_resource *source) {
    if (setter != client) {
        if (setter)
            wl_list_remove(&setterGone.link);
        setter = client;
        setterGone.notify = [](wl_listener *listener, void *) {
            wl_list_remove(&listener->link);
            setter = nullptr;
        };
        wl_client_add_destroy_listener(client, &setterGone);
    }
    setSelection(source ? int(reinterpret_cast<intptr_t>(wl_resource_get_user_data(source))) : 0);
}
void deviceSetPrimary(wl_client *, wl_resource *, wl_resource *) {}
const struct ext_data_control_device_v1_interface deviceImpl = {deviceSetSelection, destroyResource,
                                                                deviceSetPrimary};
void deviceDestroyed(wl_resource *device) {
    devices.erase(std::remove(devices.begin(), devices.end(), device), devices.end());
}

// ---- The manager ----
void createSource(wl_client *client, wl_resource *manager, uint32_t id) {
    wl_resource *source = wl_resource_create(client, &ext_data_control_source_v1_interface,
                                             wl_resource_get_version(manager), id);
    const int sourceId = nextSourceId++;
    sources[sourceId] = Source{source, {}};
    wl_resource_set_implementation(source, &sourceImpl,
                                   reinterpret_cast<void *>(intptr_t(sourceId)), sourceDestroyed);
}
void getDevice(wl_client *client, wl_resource *manager, uint32_t id, wl_resource *) {
    wl_resource *device = wl_resource_create(client, &ext_data_control_device_v1_interface,
                                             wl_resource_get_version(manager), id);
    wl_resource_set_implementation(device, &deviceImpl, nullptr, deviceDestroyed);
    devices.push_back(device);
    // A primary selection of no source: it must not be taken for the clipboard.
    ext_data_control_device_v1_send_primary_selection(
        device, makeOffer(device, -1, {"text/plain;charset=utf-8", "text/plain"}));
    showSelection(device);
}
const struct ext_data_control_manager_v1_interface managerImpl = {createSource, getDevice,
                                                                  destroyResource};
void bindManager(wl_client *client, void *, uint32_t version, uint32_t id) {
    wl_resource *manager =
        wl_resource_create(client, &ext_data_control_manager_v1_interface, int(version), id);
    wl_resource_set_implementation(manager, &managerImpl, nullptr, nullptr);
}

// A seat with no devices: the data-control device only names it.
void seatRelease(wl_client *, wl_resource *resource) {
    wl_resource_destroy(resource);
}
void bindSeat(wl_client *client, void *, uint32_t version, uint32_t id) {
    wl_resource *seat = wl_resource_create(client, &wl_seat_interface, int(version), id);
    static const struct wl_seat_interface seatImpl = {nullptr, nullptr, nullptr, seatRelease};
    wl_resource_set_implementation(seat, &seatImpl, nullptr, nullptr);
}

int removeSeat(int, void *) {
    for (wl_resource *device : devices)
        ext_data_control_device_v1_send_finished(device);
    return 0;
}

int readCommand(int fd, uint32_t, void *) {
    char buffer[64];
    const ssize_t got = read(fd, buffer, sizeof buffer - 1);
    if (got <= 0) {
        // No more commands (the input is closed, or none was ever given).
        wl_event_source_remove(commands);
        return 0;
    }
    buffer[got] = '\0';
    if (std::string(buffer).find("late") != std::string::npos)
        late = true;
    else if (std::string(buffer).find("now") != std::string::npos)
        late = false;
    std::printf("ok\n");
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SOCKET-NAME\n", argv[0]);
        return 2;
    }
    // Ends with the test that started it, however that ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    display = wl_display_create();
    if (!display || wl_display_add_socket(display, argv[1]) != 0) {
        std::fprintf(stderr, "cannot listen on %s\n", argv[1]);
        return 1;
    }
    wl_global_create(display, &wl_seat_interface, 1, nullptr, bindSeat);
    wl_global_create(display, &ext_data_control_manager_v1_interface, 1, nullptr, bindManager);
    wl_event_loop_add_signal(wl_display_get_event_loop(display), SIGUSR1, removeSeat, nullptr);
    wl_event_loop *loop = wl_display_get_event_loop(display);
    commands = wl_event_loop_add_fd(loop, STDIN_FILENO, WL_EVENT_READABLE, readCommand, nullptr);
    std::printf("ready\n");
    std::fflush(stdout);
    // As wl_display_run(), but while late only the setter hears anything.
    for (;;) {
        if (!late)
            wl_display_flush_clients(display);
        else if (setter)
            wl_client_flush(setter);
        if (wl_event_loop_dispatch(loop, -1) < 0 && errno != EINTR)
            break;
    }
    wl_display_destroy(display);
    return 0;
}

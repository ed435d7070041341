// SPDX-License-Identifier: GPL-3.0-or-later
// What the X server itself sees of a window, for the end-to-end tests (TIV_XPROBE):
//   tiv_xprobe opacity WINDOW     prints "TIME VALUE" for every _NET_WM_WINDOW_OPACITY that a
//                                 client sets on the window (VALUE 0 to 1; 1 when the property
//                                 is deleted), TIME the server's time in ms when it took the
//                                 request; "ready" once it listens. Runs until killed.
//   tiv_xprobe backdrop RRGGBB    covers the screen with one colour, below every other window;
//                                 "ready" once it is on the screen. Runs until killed.
//   tiv_xprobe shaped WINDOW      prints 1 when the window has a bounding shape of its own, else 0
//   tiv_xprobe pixels X Y [X Y]   prints the screen's colour at each point as RRGGBB
//   tiv_xprobe census X Y W H RRGGBB   counts the rectangle's pixels on the screen: light ones
//                                 (every channel at least B0), dark ones (none above 40) and those
//                                 of the colour; prints "LIGHT DARK COLOUR"
//   tiv_xprobe compositor         prints 1 when a compositing manager runs on the screen, else 0
//   tiv_xprobe window NAME        an ordinary window of another program, named NAME, that the
//                                 window manager places as it likes; "ready" once it is mapped.
//                                 Runs until killed.
// The opacity log comes from the X server's record of the requests (the RECORD extension), so
// each value is the one sent, at the time it reached the server, however busy this tool is.
#include <xcb/record.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

xcb_atom_t atom(xcb_connection_t *c, const char *name) {
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return a;
}

xcb_screen_t *screenOf(xcb_connection_t *c, int number) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < number && it.rem; ++i)
        xcb_screen_next(&it);
    return it.data;
}

uint32_t read32(const uint8_t *p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

uint16_t read16(const uint8_t *p) {
    uint16_t v;
    memcpy(&v, p, 2);
    return v;
}

int opacity(xcb_connection_t *control, xcb_window_t window) {
    const xcb_atom_t opacityAtom = atom(control, "_NET_WM_WINDOW_OPACITY");
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(control, &xcb_record_id);
    if (!ext || !ext->present) {
        fprintf(stderr, "the X server has no RECORD extension\n");
        return 77;
    }
    xcb_connection_t *data = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(data))
        return 1;
    const xcb_record_context_t context = xcb_generate_id(control);
    xcb_record_range_t range{};
    range.core_requests.first = XCB_CHANGE_PROPERTY;
    range.core_requests.last = XCB_DELETE_PROPERTY;
    const xcb_record_client_spec_t clients = XCB_RECORD_CS_ALL_CLIENTS;
    xcb_generic_error_t *error = xcb_request_check(
        control, xcb_record_create_context_checked(
                     control, context, XCB_RECORD_H_TYPE_FROM_CLIENT_TIME, 1, 1, &clients, &range));
    if (error) {
        fprintf(stderr, "cannot record: error %d\n", error->error_code);
        free(error);
        return 1;
    }
    const xcb_record_enable_context_cookie_t cookie = xcb_record_enable_context(data, context);
    for (;;) {
        auto *reply = static_cast<xcb_record_enable_context_reply_t *>(
            xcb_wait_for_reply(data, cookie.sequence, nullptr));
        if (!reply)
            return 1;
        if (reply->category == 4) { // start of data
            printf("ready\n");
            fflush(stdout);
        }
        if (reply->category == 1) { // from a client: [server time][request]...
            const uint8_t *p = xcb_record_enable_context_data(reply);
            const int length = xcb_record_enable_context_data_length(reply);
            int at = 0;
            while (at + 8 <= length) {
                const uint32_t time = read32(p + at);
                const uint8_t *request = p + at + 4;
                const uint32_t units = read16(request + 2);
                const int size = int(units) * 4;
                if (size < 4 || at + 4 + size > length)
                    break;
                const uint8_t opcode = request[0];
                if (size >= 12 && read32(request + 4) == window &&
                    read32(request + 8) == opacityAtom) {
                    if (opcode == XCB_DELETE_PROPERTY) {
                        printf("%u 1\n", time);
                    } else if (opcode == XCB_CHANGE_PROPERTY && size >= 28 && request[16] == 32 &&
                               read32(request + 20) >= 1) {
                        printf("%u %.4f\n", time, read32(request + 24) / double(0xffffffffu));
                    }
                    fflush(stdout);
                }
                at += 4 + size;
            }
        }
        free(reply);
    }
}

int backdrop(xcb_connection_t *c, xcb_screen_t *screen, const char *colour) {
    const uint32_t rgb = uint32_t(strtoul(colour, nullptr, 16));
    const xcb_window_t w = xcb_generate_id(c);
    // Override-redirect: the window manager neither frames nor focuses it.
    const uint32_t values[] = {rgb, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, screen->width_in_pixels,
                      screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    // Clicks go through it to the desktop beneath, as on a bare desktop.
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, w, 0,
                         0, 0, nullptr);
    xcb_map_window(c, w);
    const uint32_t below = XCB_STACK_MODE_BELOW;
    xcb_configure_window(c, w, XCB_CONFIG_WINDOW_STACK_MODE, &below);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    printf("ready\n");
    fflush(stdout);
    while (xcb_generic_event_t *event = xcb_wait_for_event(c))
        free(event);
    return 0;
}

int otherWindow(xcb_connection_t *c, xcb_screen_t *screen, const char *name) {
    const xcb_window_t w = xcb_generate_id(c);
    const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 400, 300, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        uint32_t(strlen(name)), name);
    xcb_map_window(c, w);
    xcb_flush(c);
    bool told = false;
    while (xcb_generic_event_t *event = xcb_wait_for_event(c)) {
        if (!told && (event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            printf("ready %u\n", w);
            fflush(stdout);
            told = true;
        }
        free(event);
    }
    return 0;
}

int shaped(xcb_connection_t *c, xcb_window_t window) {
    xcb_shape_query_extents_reply_t *reply =
        xcb_shape_query_extents_reply(c, xcb_shape_query_extents(c, window), nullptr);
    if (!reply)
        return 1;
    printf("%d\n", reply->bounding_shaped ? 1 : 0);
    free(reply);
    return 0;
}

int pixels(xcb_connection_t *c, xcb_screen_t *screen, int count, char **points) {
    for (int i = 0; i + 1 < count; i += 2) {
        const auto x = int16_t(atoi(points[i]));
        const auto y = int16_t(atoi(points[i + 1]));
        xcb_get_image_reply_t *image = xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, x, y, 1, 1, ~0u), nullptr);
        if (!image || xcb_get_image_data_length(image) < 3) {
            free(image);
            return 1;
        }
        const uint8_t *d = xcb_get_image_data(image);
        // 24 and 32 bit depths on a little-endian server: blue, green, red.
        printf("%02X%02X%02X\n", d[2], d[1], d[0]);
        free(image);
    }
    return 0;
}

int census(xcb_connection_t *c, xcb_screen_t *screen, char **args) {
    const auto x = int16_t(atoi(args[0])), y = int16_t(atoi(args[1]));
    const auto w = uint16_t(atoi(args[2])), h = uint16_t(atoi(args[3]));
    const uint32_t colour = uint32_t(strtoul(args[4], nullptr, 16));
    long light = 0, dark = 0, same = 0;
    for (uint16_t row = 0; row < h; ++row) {
        xcb_get_image_reply_t *image =
            xcb_get_image_reply(c,
                                xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, x,
                                              int16_t(y + row), w, 1, ~0u),
                                nullptr);
        if (!image || xcb_get_image_data_length(image) < w * 4) {
            free(image);
            return 1;
        }
        const uint8_t *d = xcb_get_image_data(image);
        for (int i = 0; i < w; ++i) {
            const uint8_t b = d[i * 4], g = d[i * 4 + 1], r = d[i * 4 + 2];
            if (r >= 0xB0 && g >= 0xB0 && b >= 0xB0)
                ++light;
            if (r <= 0x40 && g <= 0x40 && b <= 0x40)
                ++dark;
            if (((uint32_t(r) << 16) | (uint32_t(g) << 8) | b) == colour)
                ++same;
        }
        free(image);
    }
    printf("%ld %ld %ld\n", light, dark, same);
    return 0;
}

int compositor(xcb_connection_t *c, int screenNumber) {
    const std::string name = "_NET_WM_CM_S" + std::to_string(screenNumber);
    xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(
        c, xcb_get_selection_owner(c, atom(c, name.c_str())), nullptr);
    printf("%d\n", owner && owner->owner != XCB_NONE ? 1 : 0);
    free(owner);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 2 && std::string(argv[1]) == "compositor") {
        int number = 0;
        xcb_connection_t *c = xcb_connect(nullptr, &number);
        return xcb_connection_has_error(c) ? 1 : compositor(c, number);
    }
    if (argc < 3) {
        fprintf(stderr, "usage: tiv_xprobe opacity WINDOW | backdrop RRGGBB | shaped WINDOW | "
                        "pixels X Y... | census X Y W H RRGGBB | compositor | window NAME\n");
        return 2;
    }
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    xcb_screen_t *screen = screenOf(c, screenNumber);
    const std::string what = argv[1];
    const auto window = xcb_window_t(strtoul(argv[2], nullptr, 0));
    if (what == "opacity")
        return opacity(c, window);
    if (what == "backdrop")
        return backdrop(c, screen, argv[2]);
    if (what == "window")
        return otherWindow(c, screen, argv[2]);
    if (what == "shaped")
        return shaped(c, window);
    if (what == "census" && argc >= 7)
        return census(c, screen, argv + 2);
    if (what == "pixels")
        return pixels(c, screen, argc - 2, argv + 2);
    fprintf(stderr, "unknown probe %s\n", argv[1]);
    return 2;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// A clipboard owner that misbehaves, for the tests and benchmarks of the X11 clipboard reader.
// It takes the CLIPBOARD selection and answers requests in the way its mode says, until another
// program takes the clipboard (or it is killed). Plain xcb, no toolkit.
//
//   silent                  answers nothing at all
//   targets-only            lists UTF8_STRING among its targets but never sends the text
//   endless-incr PIECE      sends the text in INCR pieces of PIECE bytes that never end
//   incr PIECE SIZE         (well-behaved, for comparison) sends SIZE bytes in INCR pieces
//   incr-claim-4gb          starts INCR claiming 4 GB, then sends "hello" and ends
//   growing CHUNK LIMIT PREFILL
//                           writes at least PREFILL bytes in CHUNK pieces, sends the answer, and
//                           keeps appending CHUNK bytes while the property is read, up to LIMIT
//                           bytes in all
//   wrong TYPE FORMAT       answers UTF8_STRING with "ABC" as data of TYPE (an atom name) in
//                           FORMAT (8, 16 or 32) units
//   incr-wrong-format       sends INCR pieces of 16-bit data
//   targets-string          answers TARGETS with the text "UTF8_STRING" of type STRING, and
//                           UTF8_STRING with "fallback text"
//   targets-huge            answers TARGETS with a million atoms, and UTF8_STRING with
//                           "fallback text"
//
// Prints "owner ready" on standard output once it owns the clipboard, and "request" for each
// request it is sent (whether it answers or not).
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

xcb_connection_t *c = nullptr;

xcb_atom_t atom(const char *name) {
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

void notify(const xcb_selection_request_event_t *request, xcb_atom_t property) {
    xcb_selection_notify_event_t answer{};
    answer.response_type = XCB_SELECTION_NOTIFY;
    answer.time = request->time;
    answer.requestor = request->requestor;
    answer.selection = request->selection;
    answer.target = request->target;
    answer.property = property;
    xcb_send_event(c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&answer));
}

void put(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint8_t format,
         const void *data, uint32_t units, uint8_t mode = XCB_PROP_MODE_REPLACE) {
    xcb_change_property(c, mode, window, property, type, format, units, data);
}

void watchDeletes(xcb_window_t window) {
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s MODE [ARGS]\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    const auto arg = [&](int i, long fallback) { return argc > i ? std::atol(argv[i]) : fallback; };

    c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 2;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t clipboard = atom("CLIPBOARD");
    const xcb_atom_t targets = atom("TARGETS");
    const xcb_atom_t incr = atom("INCR");
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    xcb_set_selection_owner(c, window, clipboard, XCB_CURRENT_TIME);
    xcb_flush(c);
    std::printf("owner ready\n");
    std::fflush(stdout);

    const long piece = arg(2, 64 * 1024);
    const std::vector<char> filler(size_t(std::max(piece, 1L)), 'x');
    const long growLimit = arg(3, 64L * 1024 * 1024);

    // The transfer in progress (INCR pieces, or a property that grows).
    xcb_window_t requestor = XCB_WINDOW_NONE;
    xcb_atom_t property = XCB_ATOM_NONE;
    int piecesSent = 0;
    long grown = 0;

    for (;;) {
        xcb_generic_event_t *event = nullptr;
        if (mode == "growing" && requestor != XCB_WINDOW_NONE && grown < growLimit) {
            // Keep appending while the reader reads, handling events in between.
            event = xcb_poll_for_event(c);
            if (!event) {
                put(requestor, property, utf8, 8, filler.data(), uint32_t(filler.size()),
                    XCB_PROP_MODE_APPEND);
                grown += long(filler.size());
                xcb_flush(c);
                if (xcb_connection_has_error(c))
                    return 0;
                continue;
            }
        } else {
            event = xcb_wait_for_event(c);
            if (!event)
                return 0;
        }
        const uint8_t type = event->response_type & 0x7F;
        if (type == XCB_SELECTION_CLEAR) {
            std::free(event);
            return 0;
        }
        if (type == XCB_SELECTION_REQUEST) {
            std::printf("request\n");
            std::fflush(stdout);
        }
        if (type == XCB_SELECTION_REQUEST && mode != "silent") {
            const auto *r = reinterpret_cast<const xcb_selection_request_event_t *>(event);
            if (r->target == targets) {
                if (mode == "targets-string") {
                    put(r->requestor, r->property, XCB_ATOM_STRING, 8, "UTF8_STRING", 11);
                } else if (mode == "targets-huge") {
                    std::vector<xcb_atom_t> many(1000000, utf8);
                    put(r->requestor, r->property, XCB_ATOM_ATOM, 32, many.data(),
                        uint32_t(many.size()));
                } else {
                    const xcb_atom_t offered[] = {targets, utf8};
                    put(r->requestor, r->property, XCB_ATOM_ATOM, 32, offered, 2);
                }
                notify(r, r->property);
            } else if (r->target == utf8) {
                if (mode == "targets-only") {
                    // never answered
                } else if (mode == "endless-incr" || mode == "incr" || mode == "incr-claim-4gb" ||
                           mode == "incr-wrong-format") {
                    watchDeletes(r->requestor);
                    const uint32_t claim = mode == "incr-claim-4gb" ? 0xFFFFFFFFu : 1000u;
                    put(r->requestor, r->property, incr, 32, &claim, 1);
                    requestor = r->requestor;
                    property = r->property;
                    piecesSent = 0;
                    notify(r, r->property);
                } else if (mode == "growing") {
                    put(r->requestor, r->property, utf8, 8, filler.data(), uint32_t(filler.size()));
                    grown = long(filler.size());
                    for (const long prefill = arg(4, 0); grown < prefill; grown += piece)
                        put(r->requestor, r->property, utf8, 8, filler.data(),
                            uint32_t(filler.size()), XCB_PROP_MODE_APPEND);
                    requestor = r->requestor;
                    property = r->property;
                    notify(r, r->property);
                } else if (mode == "wrong") {
                    const xcb_atom_t dataType = atom(argc > 2 ? argv[2] : "INTEGER");
                    const long format = arg(3, 16);
                    if (format == 32) {
                        const uint32_t data[] = {'A', 'B', 'C'};
                        put(r->requestor, r->property, dataType, 32, data, 3);
                    } else if (format == 16) {
                        const uint16_t data[] = {'A', 'B', 'C'};
                        put(r->requestor, r->property, dataType, 16, data, 3);
                    } else {
                        put(r->requestor, r->property, dataType, 8, "ABC", 3);
                    }
                    notify(r, r->property);
                } else {
                    put(r->requestor, r->property, utf8, 8, "fallback text", 13);
                    notify(r, r->property);
                }
            } else {
                notify(r, XCB_ATOM_NONE);
            }
        } else if (type == XCB_PROPERTY_NOTIFY) {
            const auto *p = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            if (p->window == requestor && p->atom == property && p->state == XCB_PROPERTY_DELETE) {
                if (mode == "endless-incr") {
                    put(requestor, property, utf8, 8, filler.data(), uint32_t(filler.size()));
                } else if (mode == "incr") {
                    const long left = std::max(0L, arg(3, 0) - piecesSent * piece);
                    put(requestor, property, utf8, 8, filler.data(),
                        uint32_t(std::min(left, piece)));
                    if (left == 0)
                        requestor = XCB_WINDOW_NONE;
                } else if (mode == "incr-claim-4gb") {
                    if (piecesSent == 0)
                        put(requestor, property, utf8, 8, "hello", 5);
                    else if (piecesSent == 1)
                        put(requestor, property, utf8, 8, "", 0);
                } else if (mode == "incr-wrong-format") {
                    const uint16_t data[] = {'A', 'B', 'C'};
                    if (piecesSent < 3)
                        put(requestor, property, utf8, 16, data, 3);
                    else if (piecesSent == 3)
                        put(requestor, property, utf8, 16, data, 0);
                }
                ++piecesSent;
            }
        }
        std::free(event);
        xcb_flush(c);
        if (xcb_connection_has_error(c))
            return 0;
    }
}

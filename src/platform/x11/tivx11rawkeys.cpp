// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivx11rawkeys.h"

#include "platform/tivplatformlog.h"

#include <QSocketNotifier>

#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

TivX11RawKeys::TivX11RawKeys(const char *displayName, QObject *parent) : QObject(parent) {
    xcb_connection_t *c = xcb_connect(displayName, nullptr);
    if (xcb_connection_has_error(c)) {
        qCWarning(tivX11) << "The raw key reader cannot connect to the X server" << displayName;
        xcb_disconnect(c);
        return;
    }
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(c, &xcb_input_id);
    if (!ext || !ext->present) {
        qCWarning(tivX11, "The X server has no XInput extension");
        xcb_disconnect(c);
        return;
    }
    // Raw events on the root window, whatever grabs are active, need XInput 2.1; ask for 2.2 as
    // Qt does, the server answers with what it has.
    xcb_input_xi_query_version_reply_t *version =
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr);
    const bool usable = version && (version->major_version > 2 ||
                                    (version->major_version == 2 && version->minor_version >= 1));
    free(version);
    if (!usable) {
        qCWarning(tivX11, "The X server's XInput is older than 2.1");
        xcb_disconnect(c);
        return;
    }

    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } selection{};
    selection.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    selection.head.mask_len = 1;
    selection.mask = XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS |
                     XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE |
                     XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS;
    xcb_generic_error_t *error =
        xcb_request_check(c, xcb_input_xi_select_events_checked(c, root, 1, &selection.head));
    if (error) {
        qCWarning(tivX11, "The X server refuses raw key events (error %d)", int(error->error_code));
        free(error);
        xcb_disconnect(c);
        return;
    }

    mConnection = c;
    mInputOpcode = ext->major_opcode;
    readModifierKeys();
    mNotifier = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, this);
    connect(mNotifier, &QSocketNotifier::activated, this, [this] {
        if (!drain())
            close();
    });
    drain();
}

TivX11RawKeys::~TivX11RawKeys() {
    close();
}

void TivX11RawKeys::close() {
    if (mNotifier) {
        mNotifier->setEnabled(false);
        mNotifier->deleteLater();
        mNotifier = nullptr;
    }
    if (mConnection) {
        xcb_disconnect(mConnection);
        mConnection = nullptr;
    }
}

void TivX11RawKeys::readModifierKeys() {
    xcb_get_modifier_mapping_reply_t *map =
        xcb_get_modifier_mapping_reply(mConnection, xcb_get_modifier_mapping(mConnection), nullptr);
    if (!map)
        return;
    mModifierKey.assign(256, false);
    // Which keys are modifiers changed: start the count of held ones afresh.
    mModifierDown.assign(256, false);
    mModifiersDown = 0;
    const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(map);
    const int n = xcb_get_modifier_mapping_keycodes_length(map);
    for (int i = 0; i < n; ++i)
        if (codes[i] != 0)
            mModifierKey[codes[i]] = true;
    free(map);
}

void TivX11RawKeys::key(quint32 code, bool press) {
    if (code >= mModifierKey.size())
        return;
    if (!mModifierKey[code]) {
        if (press)
            ++mPresses;
        return;
    }
    if (press && !mModifierDown[code]) {
        if (mModifiersDown == 0)
            mPressesBeforeModifiers = mPresses;
        mModifierDown[code] = true;
        ++mModifiersDown;
    } else if (!press && mModifierDown[code]) {
        mModifierDown[code] = false;
        --mModifiersDown;
    }
}

bool TivX11RawKeys::drain() {
    if (!mConnection)
        return false;
    while (xcb_generic_event_t *event = xcb_poll_for_event(mConnection)) {
        const quint8 type = event->response_type & 0x7f;
        if (type == XCB_GE_GENERIC) {
            const auto *ge = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
            if (ge->extension == mInputOpcode && ge->event_type == XCB_INPUT_RAW_BUTTON_PRESS) {
                ++mPresses;
            } else if (ge->extension == mInputOpcode &&
                       (ge->event_type == XCB_INPUT_RAW_KEY_PRESS ||
                        ge->event_type == XCB_INPUT_RAW_KEY_RELEASE)) {
                // Press and release events have the same layout.
                const auto *raw = reinterpret_cast<const xcb_input_raw_key_press_event_t *>(event);
                key(raw->detail, ge->event_type == XCB_INPUT_RAW_KEY_PRESS);
            }
        } else if (type == XCB_MAPPING_NOTIFY) {
            // Keys given to or taken from a modifier (xmodmap, a new layout).
            readModifierKeys();
        }
        free(event);
    }
    return xcb_connection_has_error(mConnection) == 0;
}

quint64 TivX11RawKeys::pressesBeforeModifiers() const {
    return mModifiersDown > 0 ? mPressesBeforeModifiers : 0;
}

quint64 TivX11RawKeys::presses() {
    if (!mConnection)
        return mPresses;
    // The reply comes after every event the server sent before it.
    free(xcb_get_input_focus_reply(mConnection, xcb_get_input_focus(mConnection), nullptr));
    if (!drain())
        close();
    return mPresses;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivx11events.h"
#include "tivx11connection.h"

#include "platform/tivplatformlog.h"

#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>
// The XKB header names a field "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>
#include <utility>

namespace {

template <typename T> using Reply = TivX11Reply<T>;

// Keysyms of the modifier keys, from X11/keysymdef.h.
constexpr xcb_keysym_t MetaL = 0xffe7, MetaR = 0xffe8, AltL = 0xffe9, AltR = 0xffea,
                       SuperL = 0xffeb, SuperR = 0xffec;

} // namespace

struct TivX11Events::Private {
    xcb_connection_t *c = nullptr;
    xcb_window_t window = XCB_WINDOW_NONE;
    xcb_atom_t clipboard = XCB_ATOM_NONE;
    uint8_t xkbFirstEvent = 0;
    uint8_t xfixesFirstEvent = 0;
    QSocketNotifier *notifier = nullptr;
    std::function<void()> onChange;
    // Clipboard notices in a burst: the first is reported at once, the others within the period
    // after it once at its end.
    QTimer *clipboardPeriod = nullptr;
    bool clipboardInPeriod = false;

    // Which of Mod1 to Mod5 carry Alt and Super in the current keymap.
    uint16_t altMask = XCB_MOD_MASK_1;
    uint16_t superMask = XCB_MOD_MASK_4;
    uint16_t mods = 0;

    // Windows whose id lies in Qt's range belong to this process.
    TivQtWindowIds qtWindows;

    ~Private() {
        if (c)
            xcb_disconnect(c);
    }

    bool connect(const QByteArray &displayName);
    void readModifierMapping();
    TivModifiers modifiers() const {
        TivModifiers m;
        m.shift = mods & XCB_MOD_MASK_SHIFT;
        m.control = mods & XCB_MOD_MASK_CONTROL;
        m.option = mods & altMask;
        m.command = mods & superMask;
        return m;
    }
    // What an event changes of what the program watches.
    enum class Change { Nothing, Keys, Clipboard };
    Change handle(const xcb_generic_event_t *event);
};

bool TivX11Events::Private::connect(const QByteArray &displayName) {
    const TivX11Link link = tivX11Connect(displayName);
    const QByteArray &name = link.displayName;
    c = link.c;
    if (!c) {
        qCWarning(tivX11) << "The key and clipboard notices cannot connect to the X server" << name;
        return false;
    }

    const xcb_query_extension_reply_t *xkb = xcb_get_extension_data(c, &xcb_xkb_id);
    const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!xkb || !xkb->present || !xfixes || !xfixes->present) {
        qCWarning(tivX11) << "The X server" << name << "lacks the"
                          << (xkb && xkb->present ? "XFixes" : "XKB") << "extension";
        return false;
    }
    xkbFirstEvent = xkb->first_event;
    xfixesFirstEvent = xfixes->first_event;

    const auto useXkb = xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION);
    const auto useXfixes = xcb_xfixes_query_version(c, 1, 0);
    const auto clipboardAtom = xcb_intern_atom(c, 0, 9, "CLIPBOARD");
    Reply<xcb_xkb_use_extension_reply_t> xkbVersion(
        xcb_xkb_use_extension_reply(c, useXkb, nullptr));
    Reply<xcb_xfixes_query_version_reply_t> xfixesVersion(
        xcb_xfixes_query_version_reply(c, useXfixes, nullptr));
    Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(c, clipboardAtom, nullptr));
    if (!xkbVersion || !xkbVersion->supported || !xfixesVersion || !atom) {
        qCWarning(tivX11) << "The X server" << name << "refuses this XKB or XFixes version";
        return false;
    }
    clipboard = atom->atom;

    // Only changes of the modifier state, and of the keymap (which may move Alt or Super to
    // another modifier bit); pointer buttons and groups wake nobody.
    xcb_xkb_select_events_details_t details{};
    details.affectState = XCB_XKB_STATE_PART_MODIFIER_STATE;
    details.stateDetails = XCB_XKB_STATE_PART_MODIFIER_STATE;
    const uint16_t mapParts = XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP;
    xcb_xkb_select_events_aux(c, XCB_XKB_ID_USE_CORE_KBD,
                              XCB_XKB_EVENT_TYPE_STATE_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY, 0, 0,
                              mapParts, mapParts, &details);

    window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, link.root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_xfixes_select_selection_input(c, window, clipboard,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);

    readModifierMapping();
    Reply<xcb_xkb_get_state_reply_t> state(
        xcb_xkb_get_state_reply(c, xcb_xkb_get_state(c, XCB_XKB_ID_USE_CORE_KBD), nullptr));
    if (!state)
        return false;
    mods = state->mods;

    qtWindows = tivQtWindowIds();
    xcb_flush(c);
    return !xcb_connection_has_error(c);
}

void TivX11Events::Private::readModifierMapping() {
    const xcb_setup_t *setup = xcb_get_setup(c);
    const xcb_keycode_t first = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    const auto modCookie = xcb_get_modifier_mapping(c);
    const auto symCookie = xcb_get_keyboard_mapping(c, first, uint8_t(count));
    Reply<xcb_get_modifier_mapping_reply_t> modMap(
        xcb_get_modifier_mapping_reply(c, modCookie, nullptr));
    Reply<xcb_get_keyboard_mapping_reply_t> symMap(
        xcb_get_keyboard_mapping_reply(c, symCookie, nullptr));

    uint16_t alt = 0, super = 0, meta = 0;
    if (modMap && symMap) {
        const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(modMap.get());
        const int perModifier = modMap->keycodes_per_modifier;
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(symMap.get());
        const int symCount = xcb_get_keyboard_mapping_keysyms_length(symMap.get());
        const int perCode = symMap->keysyms_per_keycode;
        // Shift, Lock and Control are fixed; Mod1 to Mod5 (bits 3 to 7) depend on the keymap.
        for (int modifier = 3; modifier < 8; ++modifier) {
            for (int k = 0; k < perModifier; ++k) {
                const xcb_keycode_t code = codes[modifier * perModifier + k];
                if (code < first)
                    continue;
                for (int s = 0; s < perCode; ++s) {
                    const int index = (code - first) * perCode + s;
                    if (index >= symCount)
                        break;
                    const xcb_keysym_t sym = syms[index];
                    const uint16_t bit = uint16_t(1u << modifier);
                    if (sym == AltL || sym == AltR)
                        alt |= bit;
                    else if (sym == SuperL || sym == SuperR)
                        super |= bit;
                    else if (sym == MetaL || sym == MetaR)
                        meta |= bit;
                }
            }
        }
    }
    // As the toolkit reads them: Command is Super, or Meta where Super has no modifier bit of
    // its own; the usual bits when the keymap names neither.
    altMask = alt ? alt : uint16_t(XCB_MOD_MASK_1);
    if (!super)
        super = meta & ~altMask;
    superMask = super ? super : uint16_t(XCB_MOD_MASK_4);
}

TivX11Events::Private::Change TivX11Events::Private::handle(const xcb_generic_event_t *event) {
    const uint8_t type = event->response_type & 0x7F;
    if (type == xkbFirstEvent) {
        const uint8_t xkbType = reinterpret_cast<const uint8_t *>(event)[1];
        if (xkbType == XCB_XKB_STATE_NOTIFY) {
            const auto *e = reinterpret_cast<const xcb_xkb_state_notify_event_t *>(event);
            const TivModifiers before = modifiers();
            mods = e->mods;
            return modifiers() != before ? Change::Keys : Change::Nothing;
        }
        if (xkbType == XCB_XKB_MAP_NOTIFY) {
            const TivModifiers before = modifiers();
            readModifierMapping();
            return modifiers() != before ? Change::Keys : Change::Nothing;
        }
        return Change::Nothing;
    }
    if (type == XCB_MAPPING_NOTIFY) {
        const TivModifiers before = modifiers();
        readModifierMapping();
        return modifiers() != before ? Change::Keys : Change::Nothing;
    }
    if (type == uint8_t(xfixesFirstEvent + XCB_XFIXES_SELECTION_NOTIFY)) {
        const auto *e = reinterpret_cast<const xcb_xfixes_selection_notify_event_t *>(event);
        if (e->selection != clipboard)
            return Change::Nothing;
        // This program's own write: it knows what it wrote.
        const bool own = e->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER &&
                         qtWindows.contains(e->owner);
        return own ? Change::Nothing : Change::Clipboard;
    }
    return Change::Nothing;
}

TivX11Events::TivX11Events(const QByteArray &displayName, QObject *parent)
    : QObject(parent), d(std::make_unique<Private>()) {
    if (!d->connect(displayName)) {
        if (d->c)
            xcb_disconnect(d->c);
        d->c = nullptr;
        return;
    }
    d->clipboardPeriod = new QTimer(this);
    d->clipboardPeriod->setSingleShot(true);
    d->clipboardPeriod->setInterval(ClipboardPeriodMs);
    QObject::connect(d->clipboardPeriod, &QTimer::timeout, this, [this] {
        if (!std::exchange(d->clipboardInPeriod, false))
            return;
        // The period's notices, reported once; the next period takes those that follow.
        d->clipboardPeriod->start();
        if (d->onChange)
            d->onChange();
    });
    d->notifier = new QSocketNotifier(xcb_get_file_descriptor(d->c), QSocketNotifier::Read, this);
    QObject::connect(d->notifier, &QSocketNotifier::activated, this, &TivX11Events::readEvents);
    // Events that came with the replies during set-up wait in the connection's queue, where the
    // notifier does not see them.
    readEvents();
}

TivX11Events::~TivX11Events() = default;

bool TivX11Events::isValid() const {
    return d->c != nullptr;
}

void TivX11Events::setOnChange(std::function<void()> onChange) {
    d->onChange = std::move(onChange);
}

TivModifiers TivX11Events::modifiers() const {
    return d->modifiers();
}

void TivX11Events::readEvents() {
    if (!d->c)
        return;
    bool keys = false;
    bool clipboard = false;
    while (xcb_generic_event_t *event = xcb_poll_for_event(d->c)) {
        const Private::Change change = d->handle(event);
        keys = keys || change == Private::Change::Keys;
        clipboard = clipboard || change == Private::Change::Clipboard;
        std::free(event);
    }
    if (xcb_connection_has_error(d->c)) {
        // The X server went away; the program is about to end with it.
        d->notifier->setEnabled(false);
        return;
    }
    if (clipboard && !keys) {
        // Another program that copies hundreds of times a second costs one report a period; a
        // change of the keys is never held back, and its report covers the clipboard too.
        if (d->clipboardPeriod->isActive()) {
            d->clipboardInPeriod = true;
            return;
        }
        d->clipboardPeriod->start();
    } else if (keys) {
        d->clipboardInPeriod = false;
    }
    if ((keys || clipboard) && d->onChange)
        d->onChange();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivx11clipboardowner.h"
#include "tivx11connection.h"

#include <cstring>

TivX11ClipboardOwner::TivX11ClipboardOwner(const QByteArray &displayName) {
    const TivX11Link link = tivX11Connect(displayName);
    if (!link.c)
        return;
    mC = link.c;
    const auto atom = [this](const char *name) {
        TivX11Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            mC, xcb_intern_atom(mC, false, uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_NONE);
    };
    mClipboard = atom("CLIPBOARD");
    mWindowManager = atom("WM_S0");
    // The bits of a resource id that a client chooses; the others say which client made it.
    mClientMask = xcb_get_setup(mC)->resource_id_mask;
}

TivX11ClipboardOwner::~TivX11ClipboardOwner() {
    if (mC)
        xcb_disconnect(mC);
}

bool TivX11ClipboardOwner::heldByWindowManager() {
    if (!mC || xcb_connection_has_error(mC) || !mClipboard || !mWindowManager)
        return false;
    const auto clipboardCookie = xcb_get_selection_owner(mC, mClipboard);
    const auto managerCookie = xcb_get_selection_owner(mC, mWindowManager);
    TivX11Reply<xcb_get_selection_owner_reply_t> clipboard(
        xcb_get_selection_owner_reply(mC, clipboardCookie, nullptr));
    TivX11Reply<xcb_get_selection_owner_reply_t> manager(
        xcb_get_selection_owner_reply(mC, managerCookie, nullptr));
    if (!clipboard || !manager || clipboard->owner == XCB_NONE || manager->owner == XCB_NONE)
        return false;
    return (clipboard->owner & ~mClientMask) == (manager->owner & ~mClientMask);
}

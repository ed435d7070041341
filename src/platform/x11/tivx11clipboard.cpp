// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivx11clipboard.h"
#include "tivx11connection.h"

#include "platform/tivcappedbuffer.h"
#include "platform/tivclipboardmailbox.h"
#include "platform/tivclipboardtext.h"
#include "platform/tivplatformlog.h"
#include "platform/tivqtclipboardreader.h"
#include "tivx11time.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>
#include <xcb/xfixes.h>

#include <poll.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace {

// While the background thread waits for an owner, it looks this often whether its read has been
// abandoned.
constexpr int AbandonPollMs = 10;
// Property data is fetched in pieces of this many 32-bit words (4 MB).
constexpr uint32_t PieceWords = 1024 * 1024;
// The largest answer to TARGETS taken (16384 atoms); a larger one counts as malformed.
constexpr qint64 MaxTargetsBytes = 64 * 1024;

template <typename T> using Reply = TivX11Reply<T>;

} // namespace

struct TivX11Clipboard::Private {
    // How an answer of the owner turned out. Unwanted: it came, but not in a form asked for
    // (another type, another format, a malformed list of targets).
    enum class Answer { Data, Refused, TimedOut, TooLarge, Unwanted, Failed };
    // Which answers a request takes: their type and format. Plain text is decoded as it comes.
    enum class Form { Targets, Text, PlainText };
    struct Transfer {
        Answer answer = Answer::Failed;
        xcb_atom_t type = XCB_ATOM_NONE;
        TivCappedBuffer data;
    };
    struct Property {
        bool exists = false;
        xcb_atom_t type = XCB_ATOM_NONE;
        uint8_t format = 0;
        qint64 size = 0;        // as the first look at the property found it
        bool unwanted = false;  // not fetched: not of the form asked for
        bool tooLarge = false;  // not kept: more than the bytes left
        bool changed = false;   // its type or format changed while it was read
        bool timedOut = false;  // the read's deadline came while it was read
        uint32_t incrBound = 0; // the size an INCR transfer announces (a lower bound)
    };

    xcb_connection_t *c = nullptr;
    QByteArray displayName; // as connected to
    xcb_window_t window = XCB_WINDOW_NONE;
    uint8_t xfixesFirstEvent = 0;
    quint64 changes = 0;
    // From the latest owner notice: whether the owner is one of our windows, and the time the
    // owner gave when it took the clipboard.
    bool ownerIsThisProcess = false;
    xcb_timestamp_t ownerTime = 0;

    // Windows whose id lies in Qt's range belong to this process.
    TivQtWindowIds qtWindows;
    TivQtClipboardReader ownReader;

    xcb_atom_t clipboard = XCB_ATOM_NONE;
    xcb_atom_t targets = XCB_ATOM_NONE;
    xcb_atom_t incr = XCB_ATOM_NONE;
    xcb_atom_t utf8String = XCB_ATOM_NONE;
    xcb_atom_t textPlainUtf8 = XCB_ATOM_NONE;
    xcb_atom_t textPlain = XCB_ATOM_NONE;
    xcb_atom_t textHtml = XCB_ATOM_NONE;
    xcb_atom_t text = XCB_ATOM_NONE;
    // Each request gets the next of these properties, so that a late answer to a request
    // given up on cannot be taken for the answer to a new one.
    std::array<xcb_atom_t, 8> properties{};
    std::size_t nextProperty = 0;

    // The request waiting for its answer.
    xcb_atom_t pendingTarget = XCB_ATOM_NONE;
    xcb_atom_t pendingProperty = XCB_ATOM_NONE;
    bool answered = false;
    xcb_atom_t answerProperty = XCB_ATOM_NONE;
    bool newValue = false;

    // Set on the background thread's connection: its read stops as soon as this becomes true.
    const std::atomic<bool> *abandon = nullptr;
    bool abandoned() const { return abandon && abandon->load(std::memory_order_relaxed); }
    int pollMs(qint64 left) const {
        const int ms = left < 0 ? -1 : int(std::min<qint64>(left, INT_MAX));
        if (!abandon)
            return ms;
        return ms < 0 ? AbandonPollMs : std::min(ms, AbandonPollMs);
    }

    // Reads from other programs, on the window's connection only: the background thread with a
    // connection of its own, and the mailbox between the two. Every owner notice moves the
    // mailbox on; the window's connection's own count of them is `changes`.
    TivClipboardMailbox *mailbox = nullptr;
    std::unique_ptr<TivClipboardMailbox> ownMailbox;
    std::unique_ptr<Private> background;
    std::thread thread;
    // Lives on the window's thread; late changes are reported through its event queue.
    QObject context;
    std::function<void()> onChange;

    ~Private() {
        stopBackground();
        if (c)
            xcb_disconnect(c);
    }

    void startBackground();
    void stopBackground();
    void runBackground();

    bool connect(const QByteArray &wantedDisplay);
    void handle(const xcb_generic_event_t *event);
    void drain();
    bool waitUntil(const std::function<bool()> &done, const QDeadlineTimer &deadline);
    bool accepts(Form form, xcb_atom_t type, uint8_t format) const;
    Reply<xcb_get_property_reply_t> getProperty(xcb_atom_t property, xcb_atom_t type,
                                                uint32_t offsetWords, uint32_t words,
                                                const QDeadlineTimer &deadline, bool *late,
                                                bool deleteAtEnd = false);
    Property takeProperty(xcb_atom_t property, Form form, qint64 maxBytes,
                          const QDeadlineTimer &deadline, TivCappedBuffer &into);
    Transfer convert(xcb_atom_t target, Form form, const TivReadBounds &limits);
    bool ownedByThisProcess(xcb_window_t owner) const { return qtWindows.contains(owner); }
    TivClipboardContent read(int timeoutMs, const TivClipboardLimits &limits);
    TivClipboardContent readFromOwner(const TivReadBounds &limits);
    QByteArray formName(xcb_atom_t atom) const;
    xcb_atom_t formAtom(const QByteArray &name) const;
};

bool TivX11Clipboard::Private::connect(const QByteArray &wantedDisplay) {
    const TivX11Link link = tivX11Connect(wantedDisplay);
    const QByteArray &name = link.displayName;
    displayName = name;
    c = link.c;
    if (!c) {
        qCWarning(tivX11) << "The clipboard reader cannot connect to the X server" << name;
        return false;
    }
    const xcb_window_t root = link.root;

    const char *names[] = {"CLIPBOARD",
                           "TARGETS",
                           "INCR",
                           "UTF8_STRING",
                           "text/plain;charset=utf-8",
                           "text/plain",
                           "text/html",
                           "TEXT",
                           "TIV_CLIPBOARD_0",
                           "TIV_CLIPBOARD_1",
                           "TIV_CLIPBOARD_2",
                           "TIV_CLIPBOARD_3",
                           "TIV_CLIPBOARD_4",
                           "TIV_CLIPBOARD_5",
                           "TIV_CLIPBOARD_6",
                           "TIV_CLIPBOARD_7"};
    constexpr std::size_t count = std::size(names);
    std::array<xcb_intern_atom_cookie_t, count> cookies{};
    for (std::size_t i = 0; i < count; ++i)
        cookies[i] = xcb_intern_atom(c, 0, uint16_t(qstrlen(names[i])), names[i]);
    std::array<xcb_atom_t, count> atoms{};
    for (std::size_t i = 0; i < count; ++i) {
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookies[i], nullptr));
        if (!reply)
            return false;
        atoms[i] = reply->atom;
    }
    clipboard = atoms[0];
    targets = atoms[1];
    incr = atoms[2];
    utf8String = atoms[3];
    textPlainUtf8 = atoms[4];
    textPlain = atoms[5];
    textHtml = atoms[6];
    text = atoms[7];
    std::copy(atoms.begin() + 8, atoms.end(), properties.begin());

    const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    Reply<xcb_xfixes_query_version_reply_t> version(
        xfixes && xfixes->present
            ? xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 1, 0), nullptr)
            : nullptr);
    if (!version) {
        qCWarning(tivX11) << "The X server" << name << "has no XFixes extension";
        return false;
    }
    xfixesFirstEvent = xfixes->first_event;

    window = xcb_generate_id(c);
    const uint32_t eventMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &eventMask);
    xcb_xfixes_select_selection_input(c, window, clipboard,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_flush(c);

    qtWindows = tivQtWindowIds();
    return !xcb_connection_has_error(c);
}

void TivX11Clipboard::Private::handle(const xcb_generic_event_t *event) {
    const uint8_t type = event->response_type & 0x7F;
    if (type == uint8_t(xfixesFirstEvent + XCB_XFIXES_SELECTION_NOTIFY)) {
        const auto *e = reinterpret_cast<const xcb_xfixes_selection_notify_event_t *>(event);
        if (e->selection == clipboard) {
            ++changes;
            if (mailbox)
                mailbox->moveOn();
            const bool newOwner = e->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER;
            ownerIsThisProcess = newOwner && ownedByThisProcess(e->owner);
            if (newOwner)
                ownerTime = e->selection_timestamp;
        }
    } else if (type == XCB_SELECTION_NOTIFY) {
        const auto *e = reinterpret_cast<const xcb_selection_notify_event_t *>(event);
        if (e->requestor != window || e->selection != clipboard || answered ||
            pendingProperty == XCB_ATOM_NONE)
            return;
        // A refusal names no property, only the target.
        if (e->property == pendingProperty ||
            (e->property == XCB_ATOM_NONE && e->target == pendingTarget)) {
            answered = true;
            answerProperty = e->property;
        }
    } else if (type == XCB_PROPERTY_NOTIFY) {
        const auto *e = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (e->window == window && e->atom == pendingProperty && e->state == XCB_PROPERTY_NEW_VALUE)
            newValue = true;
    }
}

void TivX11Clipboard::Private::drain() {
    while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
        handle(event);
        std::free(event);
    }
}

bool TivX11Clipboard::Private::waitUntil(const std::function<bool()> &done,
                                         const QDeadlineTimer &deadline) {
    xcb_flush(c);
    for (;;) {
        drain();
        if (done())
            return true;
        if (xcb_connection_has_error(c) || abandoned())
            return false;
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return false;
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&fd, 1, pollMs(left));
    }
}

// Asks the X server for a piece of a property of our window and waits for it until `deadline`.
// With `deleteAtEnd`, the X server deletes the property when the piece reaches its end. A server
// kept busy (by an owner that keeps appending megabytes, say) makes `late` true; the reply,
// should it come after all, is thrown away.
Reply<xcb_get_property_reply_t>
TivX11Clipboard::Private::getProperty(xcb_atom_t property, xcb_atom_t type, uint32_t offsetWords,
                                      uint32_t words, const QDeadlineTimer &deadline, bool *late,
                                      bool deleteAtEnd) {
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(c, deleteAtEnd ? 1 : 0, window, property, type, offsetWords, words);
    xcb_flush(c);
    for (;;) {
        void *reply = nullptr;
        xcb_generic_error_t *error = nullptr;
        if (xcb_poll_for_reply(c, cookie.sequence, &reply, &error)) {
            std::free(error);
            return Reply<xcb_get_property_reply_t>(static_cast<xcb_get_property_reply_t *>(reply));
        }
        const qint64 left = deadline.remainingTime();
        if (left == 0 || xcb_connection_has_error(c) || abandoned()) {
            xcb_discard_reply(c, cookie.sequence);
            *late = true;
            return nullptr;
        }
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&fd, 1, pollMs(left));
    }
}

// Only well-formed answers count: a list of targets is a list of 32-bit atoms; text is 8-bit data
// of a text type. The type text/plain counts because it is asked for when nothing better is
// offered.
bool TivX11Clipboard::Private::accepts(Form form, xcb_atom_t type, uint8_t format) const {
    if (form == Form::Targets)
        return format == 32 && (type == XCB_ATOM_ATOM || type == targets);
    return format == 8 && (type == utf8String || type == textPlainUtf8 || type == XCB_ATOM_STRING ||
                           type == text || type == textHtml || type == textPlain);
}

// Reads a property of our window and deletes it, which tells an INCR owner to send on: one
// request for each piece of up to 4 MB, the first telling the type, format and size, the last
// deleting the property. Data not of the form asked for is not kept; nor is data beyond
// `maxBytes`: the size is checked on every piece, so an owner that keeps appending to the
// property while it is read cannot make it hold more. What the X server sends is copied once,
// straight into `into` (room for the whole property made first); when the property turns out
// unwanted, too large, changed or late, the caller drops what `into` holds.
TivX11Clipboard::Private::Property
TivX11Clipboard::Private::takeProperty(xcb_atom_t property, Form form, qint64 maxBytes,
                                       const QDeadlineTimer &deadline, TivCappedBuffer &into) {
    Property result;
    bool late = false;
    // The X server deletes the property with the piece that reads it to its end; otherwise (a
    // read stopped short) it is deleted here. Never twice: an INCR owner may have put its next
    // piece there meanwhile.
    bool deleted = false;
    const auto giveUp = [&] {
        result.timedOut = true;
        xcb_delete_property(c, window, property);
        return result;
    };
    uint32_t offsetWords = 0;
    qint64 taken = 0;
    for (;;) {
        // Never more than one word beyond what may still be held: enough to tell that the
        // property has grown past it.
        const qint64 left = maxBytes - taken;
        const auto words = uint32_t(std::clamp<qint64>(left / 4 + 1, 1, PieceWords));
        Reply<xcb_get_property_reply_t> piece = getProperty(
            property, XCB_GET_PROPERTY_TYPE_ANY, offsetWords, words, deadline, &late, true);
        if (late)
            return giveUp();
        if (!piece || piece->type == XCB_ATOM_NONE) {
            deleted = true; // gone (or never there)
            break;
        }
        deleted = piece->bytes_after == 0;
        const int length = xcb_get_property_value_length(piece.get());
        const auto *value = static_cast<const char *>(xcb_get_property_value(piece.get()));
        if (offsetWords == 0) {
            result.exists = true;
            result.type = piece->type;
            result.format = piece->format;
            result.size = qint64(length) + piece->bytes_after;
            if (piece->type == incr) {
                // The start of an INCR transfer: a 32-bit lower bound of the size, when given
                // (some owners leave it out).
                if (piece->format == 32 && length == 4)
                    std::memcpy(&result.incrBound, value, 4);
                break;
            }
            if (!accepts(form, piece->type, piece->format)) {
                result.unwanted = true;
                break;
            }
            if (result.size > maxBytes) {
                result.tooLarge = true;
                break;
            }
            // The owner's answer says how its text is encoded: STRING is Latin-1 whatever was
            // asked.
            if (form == Form::PlainText && !into.decodes())
                into.decodeAs(piece->type == XCB_ATOM_STRING ? QStringConverter::Latin1
                                                             : QStringConverter::Utf8);
            into.reserve(result.size);
        } else if (piece->type != result.type || piece->format != result.format) {
            result.changed = true;
            break;
        }
        if (length > left) {
            result.tooLarge = true;
            break;
        }
        into.append(value, length);
        taken += length;
        if (piece->bytes_after == 0 || length <= 0)
            break;
        if (deadline.hasExpired() || abandoned())
            return giveUp();
        offsetWords += uint32_t(length) / 4;
    }
    if (!deleted)
        xcb_delete_property(c, window, property);
    return result;
}

TivX11Clipboard::Private::Transfer TivX11Clipboard::Private::convert(xcb_atom_t target, Form form,
                                                                     const TivReadBounds &limits) {
    Transfer transfer;
    drain();
    pendingTarget = target;
    pendingProperty = properties[nextProperty];
    nextProperty = (nextProperty + 1) % properties.size();
    answered = false;
    answerProperty = XCB_ATOM_NONE;
    newValue = false;
    const auto finish = [&](Answer answer) {
        pendingTarget = XCB_ATOM_NONE;
        pendingProperty = XCB_ATOM_NONE;
        transfer.answer = answer;
        if (answer != Answer::Data)
            transfer.data.clear();
        return std::move(transfer);
    };
    const auto waitFailed = [&] {
        return finish(xcb_connection_has_error(c) ? Answer::Failed : Answer::TimedOut);
    };

    xcb_delete_property(c, window, pendingProperty);
    xcb_convert_selection(c, window, clipboard, target, pendingProperty, XCB_CURRENT_TIME);
    if (!waitUntil([this] { return answered; }, limits.nextAnswer()))
        return waitFailed();
    if (answerProperty == XCB_ATOM_NONE)
        return finish(Answer::Refused);

    const qint64 maxBytes =
        form == Form::Targets ? std::min(limits.maxBytes, MaxTargetsBytes) : limits.maxBytes;
    transfer.data = TivCappedBuffer(std::max<qint64>(maxBytes, 0));
    Property first = takeProperty(pendingProperty, form, maxBytes, limits.total, transfer.data);
    if (!first.exists)
        return finish(Answer::Refused);
    if (first.timedOut)
        return finish(Answer::TimedOut);
    if (first.unwanted || first.changed)
        return finish(Answer::Unwanted);
    if (first.type != incr) {
        if (first.tooLarge)
            return finish(Answer::TooLarge);
        transfer.type = first.type;
        return finish(Answer::Data);
    }
    // The announced size, when within the cap, is room made at once: the pieces are copied into
    // one block.
    if (qint64(first.incrBound) <= maxBytes)
        transfer.data.reserve(first.incrBound);

    // INCR: the property held a lower bound of the size; deleting it (done by takeProperty)
    // asks for the first piece, and each deletion after that for the next, until an empty one.
    // Every piece must be of the form asked for, and of the type and format of the first.
    // Once the text turns out too large or malformed, what was collected is dropped and the
    // rest is still taken, unread, up to that empty piece or the read's deadline: an owner left
    // in the middle of a transfer may serve nobody else meanwhile.
    Answer outcome = Answer::Data;
    if (qint64(first.incrBound) > maxBytes)
        outcome = Answer::TooLarge;
    bool typeKnown = false;
    uint8_t format = 0;
    // A transfer that has not ended by the read's deadline is an owner that did not answer,
    // whatever its pieces were: one that goes on past the cap (sending without end, say) has not
    // shown a copy of some size, only that it never finishes. Too large is only said of a copy
    // whose transfer ended (or whose announced size is over the cap and that then ends).
    const auto timedOut = [&] { return finish(Answer::TimedOut); };
    for (;;) {
        // Pieces that come at once never make the wait run out: the deadline is checked here.
        if (limits.total.hasExpired() || abandoned())
            return timedOut();
        if (!waitUntil([this] { return newValue; }, limits.nextAnswer()))
            return xcb_connection_has_error(c) ? finish(Answer::Failed) : timedOut();
        newValue = false;
        const qint64 left = outcome == Answer::Data ? maxBytes - transfer.data.size() : -1;
        Property piece = takeProperty(pendingProperty, form, left, limits.total, transfer.data);
        if (!piece.exists)
            continue;
        if (piece.size == 0)
            return finish(outcome);
        if (outcome != Answer::Data)
            continue;
        if (piece.timedOut)
            return timedOut();
        if (piece.unwanted || piece.changed || piece.type == incr ||
            (typeKnown && (piece.type != transfer.type || piece.format != format))) {
            outcome = Answer::Unwanted;
        } else if (piece.tooLarge) {
            outcome = Answer::TooLarge;
        } else {
            typeKnown = true;
            transfer.type = piece.type;
            format = piece.format;
            continue;
        }
        transfer.data.clear();
    }
}

TivClipboardContent TivX11Clipboard::Private::read(int timeoutMs,
                                                   const TivClipboardLimits &limits) {
    drain();
    Reply<xcb_get_selection_owner_reply_t> ownerReply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr));
    if (!ownerReply || ownerReply->owner == XCB_WINDOW_NONE)
        return TivClipboardContent();
    if (ownedByThisProcess(ownerReply->owner))
        return ownReader.read(timeoutMs);
    if (background)
        return mailbox->collect(timeoutMs, limits);
    return readFromOwner(TivReadBounds::start(timeoutMs, limits));
}

// Without a second connection, reads stay on the window's thread.
void TivX11Clipboard::Private::startBackground() {
    auto reader = std::make_unique<Private>();
    if (!reader->connect(displayName)) {
        qCWarning(tivX11, "A second connection to the X server failed; the clipboard is read on "
                          "the window's thread");
        return;
    }
    reader->abandon = &mailbox->abandonFlag();
    background = std::move(reader);
    // A late result, and the end of a read the window stopped waiting for, are told on the
    // window's thread.
    const auto tell = [this] {
        QMetaObject::invokeMethod(
            &context,
            [this] {
                if (onChange)
                    onChange();
            },
            Qt::QueuedConnection);
    };
    mailbox->setOnLate(tell);
    mailbox->setOnEnded(tell);
    thread = std::thread([this] { runBackground(); });
}

void TivX11Clipboard::Private::stopBackground() {
    if (!thread.joinable())
        return;
    mailbox->close();
    thread.join();
    background.reset();
}

// The background thread: one read after the other, each for the newest content asked for.
void TivX11Clipboard::Private::runBackground() {
    while (const std::optional<TivClipboardMailbox::Request> request = mailbox->waitForRequest())
        mailbox->deliver(*request, background->readFromOwner(request->bounds));
}

QByteArray TivX11Clipboard::Private::formName(xcb_atom_t atom) const {
    if (atom == utf8String)
        return "UTF8_STRING";
    if (atom == textPlainUtf8)
        return "text/plain;charset=utf-8";
    if (atom == XCB_ATOM_STRING)
        return "STRING";
    if (atom == textPlain)
        return "text/plain";
    if (atom == textHtml)
        return TivClipboardText::htmlForm();
    return QByteArray();
}

xcb_atom_t TivX11Clipboard::Private::formAtom(const QByteArray &name) const {
    if (name == "UTF8_STRING")
        return utf8String;
    if (name == "text/plain;charset=utf-8")
        return textPlainUtf8;
    if (name == "STRING")
        return XCB_ATOM_STRING;
    if (name == "text/plain")
        return textPlain;
    if (name == TivClipboardText::htmlForm())
        return textHtml;
    return XCB_ATOM_NONE;
}

// One read from another program, over this connection only: no call into Qt's GUI, so that it
// can run away from the window's thread.
TivClipboardContent TivX11Clipboard::Private::readFromOwner(const TivReadBounds &limits) {
    TivClipboardContent content;
    // Which forms does the owner offer? Owners that do not answer TARGETS, or answer it with
    // anything but a list of atoms, are asked for the two oldest text forms directly.
    QList<QByteArray> wanted;
    Transfer offered = convert(targets, Form::Targets, limits);
    switch (offered.answer) {
    case Answer::TimedOut:
        content.kind = TivClipboardContent::TimedOut;
        return content;
    case Answer::Failed:
        return content;
    case Answer::Refused:
    case Answer::Unwanted:
    case Answer::TooLarge:
        wanted = TivClipboardText::fallbackForms();
        break;
    case Answer::Data: {
        const QByteArray list = offered.data.takeBytes();
        const auto *atoms = reinterpret_cast<const xcb_atom_t *>(list.constData());
        const auto *end = atoms + list.size() / qsizetype(sizeof(xcb_atom_t));
        QList<QByteArray> names;
        for (const auto *atom = atoms; atom != end; ++atom) {
            const QByteArray name = formName(*atom);
            if (!name.isEmpty() && !names.contains(name))
                names.append(name);
        }
        wanted = TivClipboardText::choose(names);
        break;
    }
    }

    for (const QByteArray &form : std::as_const(wanted)) {
        const bool html = form == TivClipboardText::htmlForm();
        Transfer data = convert(formAtom(form), html ? Form::Text : Form::PlainText, limits);
        switch (data.answer) {
        case Answer::TimedOut:
            content.kind = TivClipboardContent::TimedOut;
            return content;
        case Answer::TooLarge:
            content.kind = TivClipboardContent::TooLarge;
            return content;
        case Answer::Failed:
            return content;
        case Answer::Refused:
        case Answer::Unwanted:
            continue;
        case Answer::Data:
            break;
        }
        // The original kept for undoing takes what was read here instead of a second transfer
        // of the same form: the text itself where its UTF-8 gives the owner's bytes back, the
        // bytes otherwise. The text was decoded as it came (in the encoding the owner's answer
        // named), so its bytes were never held whole beside it unless needed for that.
        const QByteArray decodeAs = html                           ? form
                                    : data.type == XCB_ATOM_STRING ? QByteArray("STRING")
                                                                   : QByteArray("UTF8_STRING");
        content = TivClipboardText::decode(decodeAs, data.data, true);
        if (content.kind != TivClipboardContent::Nothing) {
            content.source.mimeType = QString::fromLatin1(form);
            return content;
        }
    }
    return TivClipboardContent();
}

TivX11Clipboard::TivX11Clipboard(const QByteArray &displayName) : d(std::make_unique<Private>()) {
    d->ownMailbox = std::make_unique<TivClipboardMailbox>();
    d->mailbox = d->ownMailbox.get();
    if (!d->connect(displayName)) {
        if (d->c)
            xcb_disconnect(d->c);
        d->c = nullptr;
        d->window = XCB_WINDOW_NONE;
        return;
    }
    d->startBackground();
}

TivX11Clipboard::~TivX11Clipboard() = default;

bool TivX11Clipboard::isValid() const {
    return d->c && d->window != XCB_WINDOW_NONE;
}

quint64 TivX11Clipboard::changeCount() {
    if (isValid())
        d->drain();
    return d->changes + d->mailbox->lateResults();
}

TivClipboardContent TivX11Clipboard::read(int timeoutMs) {
    if (!isValid())
        return TivClipboardContent();
    return d->read(timeoutMs, limits());
}

bool TivX11Clipboard::holdsOwnWrite() {
    if (!isValid())
        return true;
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(d->c, xcb_get_selection_owner(d->c, d->clipboard), nullptr));
    return owner && d->ownedByThisProcess(owner->owner);
}

bool TivX11Clipboard::ownsClipboard() {
    if (!isValid())
        return false;
    d->drain();
    return d->ownerIsThisProcess;
}

// Writes through Qt's clipboard, stamped with a time later than the current owner's: under X11 a
// write stamped with the same time as the previous owner's copy takes the clipboard, but toolkits
// (Qt among them) then ignore the notice and go on thinking they own it. The X server refuses a
// write while Qt's idea of the time lags behind another program's copy; it is made again then.
bool TivX11Clipboard::writePlainText(const QString &text) {
    if (isValid()) {
        d->drain();
        if (!TivX11Time::advanceQtTime(d->ownerTime))
            qCWarning(tivX11, "Qt's time could not be moved past the clipboard owner's: the owner "
                              "may not be told that it lost the clipboard");
    }
    for (int attempt = 1;; ++attempt) {
        if (!writeThroughToolkit(text))
            return false;
        if (holdsOwnWrite())
            return true;
        if (attempt == WriteAttempts) {
            qCWarning(tivX11) << "The X server did not take this program's clipboard write after"
                              << WriteAttempts << "attempts";
            return false;
        }
        // Refused: another program copied so recently that Qt has not yet handled the notice
        // that carries the time it needs. Let it handle that notice (timers and input wait),
        // then write again.
        QThread::msleep(attempt == 1 ? 0 : 5);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::X11ExcludeTimers);
    }
}

void TivX11Clipboard::watchChanges(std::function<void()> onChange) {
    d->onChange = std::move(onChange);
}

bool TivX11Clipboard::readUnderWay() {
    return d->background && d->mailbox->underWay();
}

void TivX11Clipboard::prepareWith(std::function<void(TivClipboardContent &)> prepare) {
    d->mailbox->setPrepare(std::move(prepare));
}

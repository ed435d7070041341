// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivx11clipboard.h"
#include "tivx11connection.h"

#include "platform/tivclipboardtext.h"
#include "platform/tivplatformlog.h"
#include "platform/tivqtclipboardreader.h"
#include "tivx11time.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QObject>
#include <QStringDecoder>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>
#include <xcb/xfixes.h>

#include <poll.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

constexpr qint64 DefaultMaxBytes = qint64(256) * 1024 * 1024;
constexpr int DefaultTotalTimeoutMs = 10000;
constexpr int DefaultWindowWaitMs = 50;
// While the background thread waits for an owner, it looks this often whether its read has been
// abandoned.
constexpr int AbandonPollMs = 10;
// Property data is fetched in pieces of this many 32-bit words (4 MB).
constexpr uint32_t PieceWords = 1024 * 1024;
// The largest answer to TARGETS taken (16384 atoms); a larger one counts as malformed.
constexpr qint64 MaxTargetsBytes = 64 * 1024;

template <typename T> using Reply = TivX11Reply<T>;

// Data collected piece by piece. The pieces are never gathered into one growing block while
// they come, so that no reallocation holds two copies of the data at once; taking the data
// gives each piece back as soon as it is copied.
class Pieces {
    static constexpr qsizetype SmallPiece = 1024 * 1024;

public:
    qint64 size() const { return mSize; }
    void append(QByteArray piece) {
        mSize += piece.size();
        if (piece.isEmpty())
            return;
        // Small pieces (an owner may send them a few bytes at a time) are joined, so that their
        // bookkeeping never outweighs the data.
        if (!mList.empty() && mList.back().size() < SmallPiece)
            mList.back().append(piece);
        else
            mList.push_back(std::move(piece));
    }
    void append(Pieces &&other) {
        for (QByteArray &piece : other.mList)
            append(std::move(piece));
        other.clear();
    }
    void clear() {
        const bool large = mSize >= TrimEvery;
        std::vector<QByteArray>().swap(mList);
        mSize = 0;
#ifdef __GLIBC__
        if (large)
            malloc_trim(0);
#endif
    }
    QByteArray takeBytes() {
        QByteArray bytes;
        bytes.reserve(qsizetype(mSize));
        for (QByteArray &piece : mList) {
            bytes.append(piece);
            release(piece);
        }
        clear();
        return bytes;
    }
    QString takeText(QStringConverter::Encoding encoding) {
        QStringDecoder decoder(encoding);
        QString text;
        text.reserve(qsizetype(mSize));
        for (QByteArray &piece : mList) {
            text += decoder(piece);
            release(piece);
        }
        clear();
        return text;
    }

private:
    // Frees a piece that has been copied. The allocator keeps freed blocks of this size for
    // later use; every so often it is told to give them back, so that the copy and the pieces
    // not yet copied are all that is held at any time.
    void release(QByteArray &piece) {
        mReleased += piece.size();
        piece = QByteArray();
#ifdef __GLIBC__
        if (mReleased >= TrimEvery) {
            mReleased = 0;
            malloc_trim(0);
        }
#endif
    }

    static constexpr qint64 TrimEvery = 32 * 1024 * 1024;
    std::vector<QByteArray> mList;
    qint64 mSize = 0;
    qint64 mReleased = 0;
};

} // namespace

struct TivX11Clipboard::Private {
    // How an answer of the owner turned out. Unwanted: it came, but not in a form asked for
    // (another type, another format, a malformed list of targets).
    enum class Answer { Data, Refused, TimedOut, TooLarge, Unwanted, Failed };
    // Which answers a request takes: their type and format.
    enum class Form { Targets, Text };
    // The bounds of one read: every answer of the owner must come within answerMs, the whole read
    // ends by `deadline`, and no more than `maxBytes` are ever held, whatever the owner announces.
    struct Limits {
        int answerMs = 0;
        QDeadlineTimer deadline;
        qint64 maxBytes = 0;
        QDeadlineTimer nextAnswer() const { return std::min(QDeadlineTimer(answerMs), deadline); }
    };
    struct Transfer {
        Answer answer = Answer::Failed;
        xcb_atom_t type = XCB_ATOM_NONE;
        Pieces data;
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
        Pieces data;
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

    qint64 maxBytes = DefaultMaxBytes;
    int totalTimeoutMs = DefaultTotalTimeoutMs;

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
    // connection of its own, and what the window's thread and it share, under `mutex`.
    struct Request {
        quint64 serial = 0; // the window connection's change count when it was asked for
        Limits limits;
    };
    struct Result {
        quint64 serial = 0;
        TivClipboardContent content;
    };
    std::unique_ptr<Private> background;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wanted;
    std::condition_variable resultReady;
    std::optional<Request> request;
    bool busy = false;
    quint64 busySerial = 0;
    std::optional<Result> finished;
    bool windowGaveUp = false; // read() stopped waiting for the read going on
    bool quit = false;
    std::atomic<bool> abandonRead{false};
    std::atomic<quint64> lateChanges{0};
    int windowWaitMs = DefaultWindowWaitMs;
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
    TivClipboardContent readInBackground(int timeoutMs);

    bool connect(const QByteArray &wantedDisplay);
    void handle(const xcb_generic_event_t *event);
    void drain();
    bool waitUntil(const std::function<bool()> &done, const QDeadlineTimer &deadline);
    bool accepts(Form form, xcb_atom_t type, uint8_t format) const;
    Reply<xcb_get_property_reply_t> getProperty(xcb_atom_t property, xcb_atom_t type,
                                                uint32_t offsetWords, uint32_t words,
                                                const QDeadlineTimer &deadline, bool *late);
    Property takeProperty(xcb_atom_t property, Form form, qint64 maxBytes,
                          const QDeadlineTimer &deadline);
    Transfer convert(xcb_atom_t target, Form form, const Limits &limits);
    bool ownedByThisProcess(xcb_window_t owner) const { return qtWindows.contains(owner); }
    TivClipboardContent read(int timeoutMs);
    TivClipboardContent readFromOwner(const Limits &limits);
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
// A server kept busy (by an owner that keeps appending megabytes, say) makes `late` true; the
// reply, should it come after all, is thrown away.
Reply<xcb_get_property_reply_t>
TivX11Clipboard::Private::getProperty(xcb_atom_t property, xcb_atom_t type, uint32_t offsetWords,
                                      uint32_t words, const QDeadlineTimer &deadline, bool *late) {
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(c, 0, window, property, type, offsetWords, words);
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

// Reads a property of our window and deletes it, which tells an INCR owner to send on. Data not
// of the form asked for is not fetched; nor is data beyond `maxBytes`: the size is checked on
// every piece, so an owner that keeps appending to the property while it is read cannot make it
// hold more. What was read of data found too large is given back at once.
TivX11Clipboard::Private::Property
TivX11Clipboard::Private::takeProperty(xcb_atom_t property, Form form, qint64 maxBytes,
                                       const QDeadlineTimer &deadline) {
    Property result;
    bool late = false;
    const auto giveUp = [&] {
        result.timedOut = true;
        result.data.clear();
        xcb_delete_property(c, window, property);
        return std::move(result);
    };
    Reply<xcb_get_property_reply_t> head =
        getProperty(property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0, deadline, &late);
    if (late)
        return giveUp();
    if (!head || head->type == XCB_ATOM_NONE)
        return result;
    result.exists = true;
    result.type = head->type;
    result.format = head->format;
    result.size = head->bytes_after;
    if (head->type == incr) {
        // The start of an INCR transfer: a 32-bit lower bound of the size, when given (some
        // owners leave it out).
        Reply<xcb_get_property_reply_t> bound = getProperty(property, incr, 0, 1, deadline, &late);
        if (late)
            return giveUp();
        if (bound && bound->format == 32 && xcb_get_property_value_length(bound.get()) == 4)
            std::memcpy(&result.incrBound, xcb_get_property_value(bound.get()), 4);
    } else if (!accepts(form, head->type, head->format)) {
        result.unwanted = true;
    } else if (result.size > maxBytes) {
        result.tooLarge = true;
    } else {
        uint32_t offsetWords = 0;
        for (;;) {
            // Never more than one word beyond what may still be held: enough to tell that the
            // property has grown past it.
            const qint64 left = maxBytes - result.data.size();
            const auto words = uint32_t(std::min<qint64>(PieceWords, left / 4 + 1));
            Reply<xcb_get_property_reply_t> piece = getProperty(
                property, XCB_GET_PROPERTY_TYPE_ANY, offsetWords, words, deadline, &late);
            if (late)
                return giveUp();
            if (!piece || piece->type == XCB_ATOM_NONE)
                break;
            if (piece->type != result.type || piece->format != result.format) {
                result.changed = true;
                result.data.clear();
                break;
            }
            const int length = xcb_get_property_value_length(piece.get());
            if (length > left) {
                result.tooLarge = true;
                result.data.clear();
                break;
            }
            result.data.append(
                QByteArray(static_cast<const char *>(xcb_get_property_value(piece.get())), length));
            if (piece->bytes_after == 0 || length <= 0)
                break;
            if (deadline.hasExpired() || abandoned())
                return giveUp();
            offsetWords += uint32_t(length) / 4;
        }
    }
    xcb_delete_property(c, window, property);
    return result;
}

TivX11Clipboard::Private::Transfer TivX11Clipboard::Private::convert(xcb_atom_t target, Form form,
                                                                     const Limits &limits) {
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
    Property first = takeProperty(pendingProperty, form, maxBytes, limits.deadline);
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
        transfer.data.append(std::move(first.data));
        return finish(Answer::Data);
    }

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
    // An owner found out already keeps its outcome; any other has timed out.
    const auto timedOut = [&] {
        return finish(outcome == Answer::Data ? Answer::TimedOut : outcome);
    };
    for (;;) {
        // Pieces that come at once never make the wait run out: the deadline is checked here.
        if (limits.deadline.hasExpired() || abandoned())
            return timedOut();
        if (!waitUntil([this] { return newValue; }, limits.nextAnswer()))
            return xcb_connection_has_error(c) ? finish(Answer::Failed) : timedOut();
        newValue = false;
        const qint64 left = outcome == Answer::Data ? maxBytes - transfer.data.size() : -1;
        Property piece = takeProperty(pendingProperty, form, left, limits.deadline);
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
            transfer.data.append(std::move(piece.data));
            continue;
        }
        transfer.data.clear();
    }
}

TivClipboardContent TivX11Clipboard::Private::read(int timeoutMs) {
    drain();
    Reply<xcb_get_selection_owner_reply_t> ownerReply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr));
    if (!ownerReply || ownerReply->owner == XCB_WINDOW_NONE)
        return TivClipboardContent();
    if (ownedByThisProcess(ownerReply->owner))
        return ownReader.read(timeoutMs);
    if (background)
        return readInBackground(timeoutMs);
    Limits limits;
    limits.answerMs = timeoutMs;
    limits.deadline = QDeadlineTimer(totalTimeoutMs);
    limits.maxBytes = maxBytes;
    return readFromOwner(limits);
}

// Without a second connection, reads stay on the window's thread.
void TivX11Clipboard::Private::startBackground() {
    auto reader = std::make_unique<Private>();
    if (!reader->connect(displayName)) {
        qCWarning(tivX11, "A second connection to the X server failed; the clipboard is read on "
                          "the window's thread");
        return;
    }
    reader->abandon = &abandonRead;
    background = std::move(reader);
    thread = std::thread([this] { runBackground(); });
}

void TivX11Clipboard::Private::stopBackground() {
    if (!thread.joinable())
        return;
    {
        std::lock_guard lock(mutex);
        quit = true;
    }
    abandonRead = true;
    wanted.notify_all();
    thread.join();
    background.reset();
}

// The background thread: one read after the other, each for the latest content asked for.
void TivX11Clipboard::Private::runBackground() {
    std::unique_lock lock(mutex);
    for (;;) {
        wanted.wait(lock, [this] { return quit || request.has_value(); });
        if (quit)
            return;
        const Request asked = *request;
        request.reset();
        busy = true;
        busySerial = asked.serial;
        abandonRead = false;
        lock.unlock();
        TivClipboardContent content = background->readFromOwner(asked.limits);
        lock.lock();
        busy = false;
        if (quit)
            return;
        // Abandoned for newer content: the read asked for next takes over, and with it the
        // window's giving up.
        if (abandonRead || request)
            continue;
        const bool late = windowGaveUp && content.kind != TivClipboardContent::TimedOut;
        windowGaveUp = false;
        finished = Result{asked.serial, std::move(content)};
        resultReady.notify_all();
        if (late) {
            // read() reported this read as timed out; what it found counts as a change.
            ++lateChanges;
            QMetaObject::invokeMethod(
                &context,
                [this] {
                    if (onChange)
                        onChange();
                },
                Qt::QueuedConnection);
        }
    }
}

TivClipboardContent TivX11Clipboard::Private::readInBackground(int timeoutMs) {
    const quint64 serial = changes;
    std::unique_lock lock(mutex);
    const auto settled = [&] { return finished && finished->serial >= serial; };
    if (!settled()) {
        const bool underWay =
            (busy && busySerial >= serial) || (request && request->serial >= serial);
        if (!underWay) {
            Request asked;
            asked.serial = serial;
            asked.limits.answerMs = timeoutMs;
            asked.limits.deadline = QDeadlineTimer(totalTimeoutMs);
            asked.limits.maxBytes = maxBytes;
            request = asked;
            finished.reset();
            // A read of what the clipboard held before is of no use any more.
            if (busy)
                abandonRead = true;
            wanted.notify_one();
        }
        windowGaveUp = false;
        resultReady.wait_for(lock, std::chrono::milliseconds(windowWaitMs), settled);
    }
    if (settled()) {
        TivClipboardContent content = std::move(finished->content);
        finished.reset();
        return content;
    }
    windowGaveUp = true;
    TivClipboardContent content;
    content.kind = TivClipboardContent::TimedOut;
    return content;
}

// One read from another program, over this connection only: no call into Qt's GUI, so that it
// can run away from the window's thread.
TivClipboardContent TivX11Clipboard::Private::readFromOwner(const Limits &limits) {
    TivClipboardContent content;
    // Which forms does the owner offer? Owners that do not answer TARGETS, or answer it with
    // anything but a list of atoms, are asked for the two oldest text forms directly.
    std::vector<xcb_atom_t> wanted;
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
        wanted = {utf8String, XCB_ATOM_STRING};
        break;
    case Answer::Data: {
        const QByteArray list = offered.data.takeBytes();
        const auto *atoms = reinterpret_cast<const xcb_atom_t *>(list.constData());
        const auto *end = atoms + list.size() / qsizetype(sizeof(xcb_atom_t));
        const auto offers = [&](xcb_atom_t atom) { return std::find(atoms, end, atom) != end; };
        for (xcb_atom_t form :
             {utf8String, textPlainUtf8, xcb_atom_t(XCB_ATOM_STRING), textPlain}) {
            if (offers(form)) {
                wanted.push_back(form);
                break;
            }
        }
        if (offers(textHtml))
            wanted.push_back(textHtml);
        break;
    }
    }

    for (xcb_atom_t target : wanted) {
        Transfer data = convert(target, Form::Text, limits);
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
        if (target == textHtml) {
            content.data = TivClipboardText::decodeHtml(data.data.takeBytes());
            content.kind = TivClipboardContent::Html;
        } else if (data.type == XCB_ATOM_STRING) {
            content.data = data.data.takeText(QStringConverter::Latin1);
            content.kind = TivClipboardContent::PlainText;
        } else {
            content.data = data.data.takeText(QStringConverter::Utf8);
            content.kind = TivClipboardContent::PlainText;
        }
        if (!content.data.isEmpty())
            return content;
    }
    content.kind = TivClipboardContent::Nothing;
    content.data.clear();
    return content;
}

TivX11Clipboard::TivX11Clipboard(const QByteArray &displayName) : d(std::make_unique<Private>()) {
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
    return d->changes + d->lateChanges.load();
}

TivClipboardContent TivX11Clipboard::read(int timeoutMs) {
    if (!isValid())
        return TivClipboardContent();
    return d->read(timeoutMs);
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

void TivX11Clipboard::prepareWrite() {
    if (!isValid())
        return;
    d->drain();
    if (!TivX11Time::advanceQtTime(d->ownerTime))
        qCWarning(tivX11, "Qt's time could not be moved past the clipboard owner's: the owner "
                          "may not be told that it lost the clipboard");
}

void TivX11Clipboard::setMaxBytes(qint64 bytes) {
    d->maxBytes = bytes;
}

void TivX11Clipboard::setTotalTimeout(int ms) {
    d->totalTimeoutMs = ms;
}

void TivX11Clipboard::setWindowWait(int ms) {
    std::lock_guard lock(d->mutex);
    d->windowWaitMs = ms;
}

int TivX11Clipboard::windowWait() const {
    std::lock_guard lock(d->mutex);
    return d->windowWaitMs;
}

void TivX11Clipboard::watchChanges(std::function<void()> onChange) {
    d->onChange = std::move(onChange);
}

bool TivX11Clipboard::readUnderWay() {
    if (!d->background)
        return false;
    std::lock_guard lock(d->mutex);
    return d->busy || d->request.has_value() || d->finished.has_value();
}

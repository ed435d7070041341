// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivx11forms.h"
#include "platform/tivdeflate.h"
#include "tivx11connection.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <poll.h>

namespace {

// How often a read waiting for the owner looks whether it has been abandoned.
constexpr qint64 AbandonPollMs = 10;
// A property is fetched in pieces of this many 32-bit words (4 MB), each copied into one block
// made for the whole: the X server's reply for all of it would be held beside its copy.
constexpr uint32_t PieceWords = 1024 * 1024;
// A form that may be deflated as it comes is fetched in smaller pieces (1 MB), each deflated
// while the X server makes the next: only the last one's deflating is waited for.
constexpr uint32_t DeflatedPieceWords = 256 * 1024;

// Targets that describe the selection rather than hold it.
bool isMeta(const QByteArray &target) {
    return target == "TARGETS" || target == "MULTIPLE" || target == "TIMESTAMP" ||
           target == "SAVE_TARGETS" || target == "DELETE" || target == "INCR";
}

struct TivX11FormTarget {
    QByteArray name;
    xcb_atom_t atom;
};

// Where the owner offers UTF-8 text, its other text targets hold the same text again; the toolkit
// offers them all from that one text when the content is put back. Reading each would only
// transfer the text once more per name (a toolkit offers five or six of them).
bool madeFromUtf8Text(const QByteArray &target) {
    return target == "STRING" || target == "TEXT" || target == "COMPOUND_TEXT" ||
           target == "text/plain;charset=utf-8" || target == "text/plain";
}

void leaveOutTextCopies(std::vector<TivX11FormTarget> &targets) {
    const bool hasUtf8 = std::any_of(targets.begin(), targets.end(),
                                     [](const auto &t) { return t.name == "UTF8_STRING"; });
    if (hasUtf8)
        std::erase_if(targets, [](const auto &t) { return madeFromUtf8Text(t.name); });
}

class FormReader {
public:
    FormReader(const TivClipboardLimits &limits, int answerMs, const std::atomic<bool> *abandon)
        : mTotal(limits.totalTimeoutMs), mAnswerMs(answerMs), mRoom(limits.maxBytes),
          mAbandon(abandon) {}
    ~FormReader() {
        if (mC)
            xcb_disconnect(mC);
    }

    bool open(const QByteArray &displayName) {
        const TivX11Link link = tivX11Connect(displayName);
        mC = link.c;
        if (!mC)
            return false;
        // Asked for together: one round trip.
        const char *names[] = {"CLIPBOARD", "TARGETS", "INCR", "TIV_PURLEX_FORM"};
        xcb_intern_atom_cookie_t cookies[std::size(names)];
        for (std::size_t i = 0; i < std::size(names); ++i)
            cookies[i] = xcb_intern_atom(mC, false, uint16_t(qstrlen(names[i])), names[i]);
        xcb_atom_t *atoms[] = {&mClipboard, &mTargets, &mIncr, &mProperty};
        for (std::size_t i = 0; i < std::size(names); ++i) {
            TivX11Reply<xcb_intern_atom_reply_t> reply(
                xcb_intern_atom_reply(mC, cookies[i], nullptr));
            *atoms[i] = reply ? reply->atom : XCB_NONE;
        }
        mWindow = xcb_generate_id(mC);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(mC, XCB_COPY_FROM_PARENT, mWindow, link.root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &events);
        return mClipboard && mTargets && mProperty;
    }

    // The forms worth reading, by name and atom. The names of the owner's atoms are asked for
    // all at once and their answers collected after, one round trip in all.
    std::vector<TivX11FormTarget> targets() {
        std::vector<TivX11FormTarget> found;
        bool tooLarge = false;
        const QByteArray list = convert(mTargets, &tooLarge, nullptr);
        const auto *atoms = reinterpret_cast<const xcb_atom_t *>(list.constData());
        const qsizetype count = std::min<qsizetype>(list.size() / 4, 256);
        std::vector<xcb_get_atom_name_cookie_t> cookies(std::size_t(count), {0});
        for (qsizetype i = 0; i < count; ++i)
            cookies[std::size_t(i)] = xcb_get_atom_name(mC, atoms[i]);
        for (qsizetype i = 0; i < count; ++i) {
            TivX11Reply<xcb_get_atom_name_reply_t> name(
                xcb_get_atom_name_reply(mC, cookies[std::size_t(i)], nullptr));
            if (!name)
                continue;
            QByteArray text(xcb_get_atom_name_name(name.get()),
                            xcb_get_atom_name_name_length(name.get()));
            if (!isMeta(text) && std::none_of(found.begin(), found.end(),
                                              [&](const auto &t) { return t.name == text; }))
                found.push_back({text, atoms[i]});
        }
        leaveOutTextCopies(found);
        return found;
    }

    // The bytes of one target; a null array when the owner refused it or did not answer. With
    // `deflatedFrom`, a large form that deflates well is deflated as it comes, and that receives
    // its size (see TivFormSink); -1 otherwise.
    QByteArray convert(xcb_atom_t target, bool *tooLarge, qsizetype *deflatedFrom) {
        *tooLarge = false;
        const bool mayDeflate = deflatedFrom != nullptr;
        qsizetype unused = -1;
        if (!mayDeflate)
            deflatedFrom = &unused;
        *deflatedFrom = -1;
        xcb_delete_property(mC, mWindow, mProperty);
        xcb_convert_selection(mC, mWindow, mClipboard, target, mProperty, XCB_CURRENT_TIME);
        xcb_atom_t property = XCB_NONE;
        if (!waitFor([&](xcb_generic_event_t *e) {
                if ((e->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
                    return false;
                const auto *n = reinterpret_cast<xcb_selection_notify_event_t *>(e);
                if (n->requestor != mWindow)
                    return false;
                property = n->property;
                return true;
            }) ||
            property == XCB_NONE)
            return QByteArray();
        TivX11Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(mC, askPiece(0, mRoom / 4 + 1), nullptr));
        if (!reply)
            return QByteArray();
        if (reply->type == mIncr) {
            // Its value is a lower bound of the size (when the owner gives one): room for that
            // much is made at once, rather than by growing piece after piece. A bound over the
            // limit gets none: the text will not be kept.
            quint32 bound = 0;
            if (reply->format == 32 && xcb_get_property_value_length(reply.get()) == 4)
                std::memcpy(&bound, xcb_get_property_value(reply.get()), 4);
            return incremental(TivFormSink(mayDeflate, bound <= mRoom ? bound : 0), tooLarge,
                               deflatedFrom);
        }
        const qint64 total =
            qint64(xcb_get_property_value_length(reply.get())) + reply->bytes_after;
        if (total > mRoom) {
            *tooLarge = true;
            mSize = total;
            return QByteArray();
        }
        TivFormSink data(mayDeflate, total);
        for (;;) {
            const int length = xcb_get_property_value_length(reply.get());
            // An owner that changes the property meanwhile gets no more than the limit either.
            if (data.size() + qint64(length) > mRoom) {
                xcb_delete_property(mC, mWindow, mProperty);
                *tooLarge = true;
                mSize = data.size() + qint64(length) + reply->bytes_after;
                return QByteArray();
            }
            // The X server deletes the property with the piece that reads it to its end.
            const bool last = reply->bytes_after == 0 || length == 0;
            // The next piece is asked for before this one is taken in (deflated, maybe), so
            // that the X server makes it meanwhile.
            xcb_get_property_cookie_t next{0};
            if (!last) {
                next = askPiece(uint32_t((data.size() + length) / 4),
                                mayDeflate ? DeflatedPieceWords : PieceWords);
                xcb_flush(mC);
            }
            data.add(static_cast<const char *>(xcb_get_property_value(reply.get())), length);
            if (last)
                return data.take(deflatedFrom);
            reply.reset(xcb_get_property_reply(mC, next, nullptr));
            if (!reply) {
                xcb_delete_property(mC, mWindow, mProperty);
                return QByteArray();
            }
        }
    }

    qint64 lastSize() const { return mSize; }
    qint64 room() const { return mRoom; }
    void spend(qint64 bytes) { mRoom -= bytes; }
    bool outOfTime() const { return mTotal.hasExpired() || abandoned(); }
    bool abandoned() const { return mAbandon && mAbandon->load(std::memory_order_relaxed); }

private:
    // Asks for up to `words` of the property from `offsetWords` on; the X server deletes the
    // property when this reads it to its end.
    xcb_get_property_cookie_t askPiece(uint32_t offsetWords, qint64 words) {
        const auto length = uint32_t(std::clamp<qint64>(words, 1, PieceWords));
        return xcb_get_property(mC, true, mWindow, mProperty, XCB_GET_PROPERTY_TYPE_ANY,
                                offsetWords, length);
    }

    // The owner sends the data in pieces: each time we delete the property, it writes the next.
    // Each piece is taken in (deflated, maybe) while the owner writes the next.
    QByteArray incremental(TivFormSink &&data, bool *tooLarge, qsizetype *deflatedFrom) {
        qint64 size = 0;
        for (;;) {
            if (!waitFor([&](xcb_generic_event_t *e) {
                    if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                        return false;
                    const auto *n = reinterpret_cast<xcb_property_notify_event_t *>(e);
                    return n->window == mWindow && n->atom == mProperty &&
                           n->state == XCB_PROPERTY_NEW_VALUE;
                }))
                return QByteArray();
            TivX11Reply<xcb_get_property_reply_t> piece(
                xcb_get_property_reply(mC,
                                       xcb_get_property(mC, true, mWindow, mProperty,
                                                        XCB_GET_PROPERTY_TYPE_ANY, 0, 0x3fffffff),
                                       nullptr));
            if (!piece)
                return QByteArray();
            const int length = xcb_get_property_value_length(piece.get());
            if (length == 0)
                return *tooLarge ? QByteArray() : data.take(deflatedFrom);
            size += length;
            // Too large: the rest is still taken from the owner (and dropped), so that it ends
            // its transfer, but nothing more is held.
            if (size > mRoom) {
                data = TivFormSink(false);
                *tooLarge = true;
                mSize = size;
                continue;
            }
            data.add(static_cast<const char *>(xcb_get_property_value(piece.get())), length);
        }
    }

    bool waitFor(const std::function<bool(xcb_generic_event_t *)> &wanted) {
        xcb_flush(mC);
        const QDeadlineTimer answer = std::min(QDeadlineTimer(mAnswerMs), mTotal);
        for (;;) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(mC)) {
                const bool found = wanted(event);
                std::free(event);
                if (found)
                    return true;
            }
            if (xcb_connection_has_error(mC) || answer.hasExpired() || abandoned())
                return false;
            pollfd fd{xcb_get_file_descriptor(mC), POLLIN, 0};
            // Short waits: an abandoned read ends soon.
            poll(&fd, 1, int(std::clamp<qint64>(answer.remainingTime(), 1, AbandonPollMs)));
        }
    }

    xcb_connection_t *mC = nullptr;
    xcb_window_t mWindow = XCB_NONE;
    xcb_atom_t mClipboard = XCB_NONE, mTargets = XCB_NONE, mIncr = XCB_NONE, mProperty = XCB_NONE;
    QDeadlineTimer mTotal;
    int mAnswerMs;
    qint64 mRoom;
    const std::atomic<bool> *mAbandon;
    qint64 mSize = 0;
};

} // namespace

bool tivX11ReadForms(const QByteArray &displayName, const TivClipboardLimits &limits, int answerMs,
                     const std::atomic<bool> *abandon, std::vector<TivX11Form> &forms,
                     QStringList &leftOut, const TivX11Form *known) {
    FormReader reader(limits, answerMs, abandon);
    if (!reader.open(displayName))
        return false;
    const std::vector<TivX11FormTarget> targets = reader.targets();
    if (targets.empty())
        return false;
    for (const TivX11FormTarget &target : targets) {
        const QString name = QString::fromLatin1(target.name);
        if (known && target.name == known->target && known->data.size() <= reader.room()) {
            reader.spend(known->data.size());
            forms.push_back({target.name, known->data, true});
            continue;
        }
        if (reader.outOfTime()) {
            leftOut << QStringLiteral("%1 (not read: out of time)").arg(name);
            continue;
        }
        bool tooLarge = false;
        qsizetype deflatedFrom = -1;
        QByteArray data = reader.convert(target.atom, &tooLarge, &deflatedFrom);
        if (tooLarge) {
            leftOut
                << QStringLiteral("%1 (%2 bytes: over the limit)").arg(name).arg(reader.lastSize());
        } else if (data.isNull()) {
            leftOut << QStringLiteral("%1 (not given by its owner)").arg(name);
        } else {
            reader.spend(deflatedFrom >= 0 ? deflatedFrom : data.size());
            forms.push_back({target.name, std::move(data), false, deflatedFrom});
        }
    }
    return true;
}

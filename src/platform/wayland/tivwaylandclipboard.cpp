// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivwaylandclipboard.h"

#include "platform/tivclipboardtext.h"
#include "platform/tivplatformlog.h"

#include "ext-data-control-v1-client.h"
#include "wlr-data-control-unstable-v1-client.h"

#include <wayland-client.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr qint64 DefaultMaxBytes = qint64(256) * 1024 * 1024;
constexpr int DefaultTotalTimeoutMs = 10000;
constexpr int DefaultWindowWaitMs = 50;
// The compositor must tell its globals and the current selection within this.
constexpr int ConnectTimeoutMs = 3000;
// A program pasting our text that takes nothing for this long is dropped, and so are pastes
// beyond this many at once.
constexpr int ServeTimeoutMs = 10000;
constexpr std::size_t MaxServes = 32;
constexpr qsizetype Piece = 64 * 1024;

// The mime types of plain text, best first; HTML is read only when none of them is offered or
// the plain text is empty.
constexpr const char *PlainTypes[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain"};
constexpr const char *HtmlType = "text/html";
// The names under which our own plain text is offered.
constexpr const char *OwnTypes[] = {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING"};

// The two data-control protocols have the same messages in the same order (the standard one
// announces the primary selection from its first version on); the code below speaks to either
// through this table of their generated functions.
struct Protocol {
    const char *name;
    const wl_interface *managerInterface;
    uint32_t version;
    wl_proxy *(*getDevice)(wl_proxy *manager, wl_seat *seat);
    wl_proxy *(*createSource)(wl_proxy *manager);
    void (*destroyManager)(wl_proxy *manager);
    void (*setSelection)(wl_proxy *device, wl_proxy *source);
    void (*destroyDevice)(wl_proxy *device);
    void (*offer)(wl_proxy *source, const char *mimeType);
    void (*destroySource)(wl_proxy *source);
    void (*receive)(wl_proxy *offer, const char *mimeType, int fd);
    void (*destroyOffer)(wl_proxy *offer);
    void (*listenDevice)(wl_proxy *device, void *data);
    void (*listenSource)(wl_proxy *source, void *data);
    void (*listenOffer)(wl_proxy *offer, void *data);
};

template <typename T> wl_proxy *proxy(T *object) {
    return reinterpret_cast<wl_proxy *>(object);
}

// Fills the table for the protocol whose generated names start with `prefix`; used in the scope
// of the clipboard's private part, whose event handlers it calls.
#define TIV_DATA_CONTROL(prefix, managerVersion)                                                   \
    Protocol {                                                                                     \
#prefix "_manager_v1", &prefix##_manager_v1_interface, managerVersion,                     \
            [](wl_proxy *m, wl_seat *seat) {                                                       \
                return proxy(prefix##_manager_v1_get_data_device(                                  \
                    reinterpret_cast<prefix##_manager_v1 *>(m), seat));                            \
            },                                                                                     \
            [](wl_proxy *m) {                                                                      \
                return proxy(prefix##_manager_v1_create_data_source(                               \
                    reinterpret_cast<prefix##_manager_v1 *>(m)));                                  \
            },                                                                                     \
            [](wl_proxy *m) {                                                                      \
                prefix##_manager_v1_destroy(reinterpret_cast<prefix##_manager_v1 *>(m));           \
            },                                                                                     \
            [](wl_proxy *device, wl_proxy *source) {                                               \
                prefix##_device_v1_set_selection(reinterpret_cast<prefix##_device_v1 *>(device),   \
                                                 reinterpret_cast<prefix##_source_v1 *>(source));  \
            },                                                                                     \
            [](wl_proxy *device) {                                                                 \
                prefix##_device_v1_destroy(reinterpret_cast<prefix##_device_v1 *>(device));        \
            },                                                                                     \
            [](wl_proxy *source, const char *mimeType) {                                           \
                prefix##_source_v1_offer(reinterpret_cast<prefix##_source_v1 *>(source),           \
                                         mimeType);                                                \
            },                                                                                     \
            [](wl_proxy *source) {                                                                 \
                prefix##_source_v1_destroy(reinterpret_cast<prefix##_source_v1 *>(source));        \
            },                                                                                     \
            [](wl_proxy *offer, const char *mimeType, int fd) {                                    \
                prefix##_offer_v1_receive(reinterpret_cast<prefix##_offer_v1 *>(offer), mimeType,  \
                                          fd);                                                     \
            },                                                                                     \
            [](wl_proxy *offer) {                                                                  \
                prefix##_offer_v1_destroy(reinterpret_cast<prefix##_offer_v1 *>(offer));           \
            },                                                                                     \
            [](wl_proxy *device, void *data) {                                                     \
                static const prefix##_device_v1_listener listener = {                              \
                    [](void *d, prefix##_device_v1 *, prefix##_offer_v1 *offer) {                  \
                        onDataOffer(d, proxy(offer));                                        \
                    },                                                                             \
                    [](void *d, prefix##_device_v1 *, prefix##_offer_v1 *offer) {                  \
                        onSelection(d, proxy(offer));                                        \
                    },                                                                             \
                    [](void *d, prefix##_device_v1 *) { onFinished(d); },                    \
                    [](void *d, prefix##_device_v1 *, prefix##_offer_v1 *offer) {                  \
                        onPrimarySelection(d, proxy(offer));                                 \
                    },                                                                             \
                };                                                                                 \
                prefix##_device_v1_add_listener(reinterpret_cast<prefix##_device_v1 *>(device),    \
                                                &listener, data);                                  \
            },                                                                                     \
            [](wl_proxy *source, void *data) {                                                     \
                static const prefix##_source_v1_listener listener = {                              \
                    [](void *d, prefix##_source_v1 *, const char *mimeType, int32_t fd) {          \
                        onSend(d, mimeType, fd);                                             \
                    },                                                                             \
                    [](void *d, prefix##_source_v1 *) { onCancelled(d); },                   \
                };                                                                                 \
                prefix##_source_v1_add_listener(reinterpret_cast<prefix##_source_v1 *>(source),    \
                                                &listener, data);                                  \
            },                                                                                     \
            [](wl_proxy *offer, void *data) {                                                      \
                static const prefix##_offer_v1_listener listener = {                               \
                    [](void *d, prefix##_offer_v1 *, const char *mimeType) {                       \
                        onOfferType(d, mimeType);                                            \
                    },                                                                             \
                };                                                                                 \
                prefix##_offer_v1_add_listener(reinterpret_cast<prefix##_offer_v1 *>(offer),       \
                                               &listener, data);                                   \
            },       \
    }

int msUntil(Clock::time_point when, Clock::time_point now) {
    if (when <= now)
        return 0;
    // Rounded up, so that the wait does not end just before the moment.
    return int(std::chrono::ceil<std::chrono::milliseconds>(when - now).count());
}

} // namespace

struct TivWaylandClipboard::Private {
    struct OfferRecord {
        Private *d;
        wl_proxy *proxy;
        std::vector<QByteArray> types;
    };
    struct SourceRecord {
        Private *d;
        wl_proxy *proxy;
        quint64 generation;
        std::shared_ptr<const QByteArray> bytes;
    };
    // Our text, being written to a program that pastes it.
    struct Serve {
        int fd;
        std::shared_ptr<const QByteArray> bytes;
        qsizetype done;
        Clock::time_point deadline;
    };
    // A read of the selection: one mime type after the other through a pipe.
    struct Reading {
        quint64 serial = 0;
        int fd = -1;
        int timeoutMs = 0;
        std::vector<QByteArray> types; // still to try after the current one
        QByteArray type;
        QByteArray bytes;
        Clock::time_point answerBy;
        Clock::time_point totalBy;
    };
    struct Result {
        quint64 serial;
        TivClipboardContent content;
    };
    enum class State { Connecting, Running, Failed };

    TivWaylandClipboard *q = nullptr;
    QByteArray socketName;

    // Shared between the window's thread and the clipboard's thread, under `mutex`.
    std::mutex mutex;
    std::condition_variable answered;
    State state = State::Connecting;
    QString protocolName;
    quint64 selectionSerial = 0; // moves with every selection the compositor announces
    bool readWanted = false;
    int readTimeoutMs = 1000;
    std::optional<Result> result;
    bool windowGaveUp = false;                  // read() stopped waiting for the read going on
    std::shared_ptr<const QByteArray> ownBytes; // our text, while it is the selection
    quint64 ownGeneration = 0;
    bool writeWanted = false;
    bool quit = false;
    int displayFd = -1;

    std::atomic<quint64> changes{0};
    std::atomic<qint64> maxBytes{DefaultMaxBytes};
    std::atomic<int> totalTimeoutMs{DefaultTotalTimeoutMs};
    std::atomic<int> windowWaitMs{DefaultWindowWaitMs};
    int wakeFd = -1;
    std::thread thread;
    QMetaObject::Connection watching; // the window's thread's

    // The clipboard thread's own.
    wl_display *display = nullptr;
    wl_registry *registry = nullptr;
    struct Global {
        uint32_t name = 0;
        uint32_t version = 0;
    };
    Global seatGlobal, extGlobal, wlrGlobal;
    wl_seat *seat = nullptr;
    const Protocol *protocol = nullptr;
    wl_proxy *manager = nullptr;
    wl_proxy *device = nullptr;
    std::vector<OfferRecord *> announced; // offers not yet named by a selection event
    OfferRecord *selection = nullptr;
    quint64 workerSerial = 0;
    std::optional<Reading> reading;
    std::vector<SourceRecord *> sources;
    std::vector<Serve> serves;
    std::vector<char> buffer = std::vector<char>(Piece);

    void wake() const {
        const uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wakeFd, &one, sizeof one);
    }

    void run();
    bool connect();
    void loop();
    bool takeCommands();
    void fail();
    void disconnect();

    void startRead();
    void nextType();
    void continueRead();
    void finishRead(TivClipboardContent content);
    void abortRead();
    void destroyOffer(OfferRecord *offer);
    void setOwnSelection(std::shared_ptr<const QByteArray> bytes, quint64 generation);
    void serve(std::size_t index);
    void closeServe(Serve &serve);
    int nextTimeoutMs() const;
    void checkDeadlines();

    static const Protocol extProtocol;
    static const Protocol wlrProtocol;
    // The protocol's events. `data` is this for the device, the record of the source or offer
    // for those.
    static void onGlobal(void *data, wl_registry *, uint32_t name, const char *interface,
                         uint32_t version);
    static void onGlobalRemove(void *, wl_registry *, uint32_t) {}
    static void onDataOffer(void *data, wl_proxy *offer);
    static void onSelection(void *data, wl_proxy *offer);
    static void onPrimarySelection(void *data, wl_proxy *offer);
    static void onFinished(void *data);
    static void onOfferType(void *data, const char *mimeType);
    static void onSend(void *data, const char *mimeType, int fd);
    static void onCancelled(void *data);
};

const Protocol TivWaylandClipboard::Private::extProtocol = TIV_DATA_CONTROL(ext_data_control, 1);
// Version 1 of the wlroots manager: the primary selection, which version 2 adds, is of no use.
const Protocol TivWaylandClipboard::Private::wlrProtocol = TIV_DATA_CONTROL(zwlr_data_control, 1);

void TivWaylandClipboard::Private::onDataOffer(void *data, wl_proxy *offer) {
    auto *d = static_cast<Private *>(data);
    auto *record = new OfferRecord{d, offer, {}};
    d->protocol->listenOffer(offer, record);
    d->announced.push_back(record);
}

void TivWaylandClipboard::Private::onOfferType(void *data, const char *mimeType) {
    auto *record = static_cast<OfferRecord *>(data);
    // A hostile owner could announce types without end; a handful is all anyone offers.
    if (record->types.size() < 256)
        record->types.emplace_back(mimeType);
}

void TivWaylandClipboard::Private::onSelection(void *data, wl_proxy *offer) {
    auto *d = static_cast<Private *>(data);
    OfferRecord *record = nullptr;
    if (offer) {
        record = static_cast<OfferRecord *>(wl_proxy_get_user_data(offer));
        std::erase(d->announced, record);
    }
    d->abortRead();
    if (d->selection)
        d->destroyOffer(d->selection);
    d->selection = record;

    bool readAgain = false;
    {
        std::lock_guard lock(d->mutex);
        d->workerSerial = ++d->selectionSerial;
        d->result.reset();
        d->windowGaveUp = false;
        readAgain = d->readWanted;
    }
    ++d->changes;
    emit d->q->changed();
    // read() is waiting for whatever the clipboard holds now.
    if (readAgain)
        d->startRead();
}

void TivWaylandClipboard::Private::onPrimarySelection(void *data, wl_proxy *offer) {
    auto *d = static_cast<Private *>(data);
    if (!offer)
        return;
    auto *record = static_cast<OfferRecord *>(wl_proxy_get_user_data(offer));
    std::erase(d->announced, record);
    d->destroyOffer(record);
}

void TivWaylandClipboard::Private::onFinished(void *data) {
    // The seat is gone, and with it the clipboard.
    static_cast<Private *>(data)->fail();
}

void TivWaylandClipboard::Private::onSend(void *data, const char *, int fd) {
    auto *record = static_cast<SourceRecord *>(data);
    Private *d = record->d;
    if (d->serves.size() >= MaxServes) {
        ::close(fd);
        return;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    d->serves.push_back(
        {fd, record->bytes, 0, Clock::now() + std::chrono::milliseconds(ServeTimeoutMs)});
}

void TivWaylandClipboard::Private::onCancelled(void *data) {
    // Another program (or a newer write of ours) took the clipboard.
    auto *record = static_cast<SourceRecord *>(data);
    Private *d = record->d;
    {
        std::lock_guard lock(d->mutex);
        if (record->generation == d->ownGeneration)
            d->ownBytes.reset();
    }
    d->protocol->destroySource(record->proxy);
    std::erase(d->sources, record);
    delete record;
}

void TivWaylandClipboard::Private::onGlobal(void *data, wl_registry *, uint32_t name,
                                            const char *interface, uint32_t version) {
    auto *d = static_cast<Private *>(data);
    const QByteArray which(interface);
    if (which == wl_seat_interface.name && d->seatGlobal.name == 0)
        d->seatGlobal = {name, version};
    else if (which == extProtocol.name)
        d->extGlobal = {name, version};
    else if (which == wlrProtocol.name)
        d->wlrGlobal = {name, version};
}

void TivWaylandClipboard::Private::run() {
    // Signals are for the window's thread; a pipe whose reader went away gives EPIPE here.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);

    bool ok = connect();
    {
        std::lock_guard lock(mutex);
        if (state == State::Connecting) // else the window's thread gave up waiting
            state = ok ? State::Running : State::Failed;
        ok = state == State::Running;
        if (ok)
            protocolName = QString::fromLatin1(protocol->name);
    }
    answered.notify_all();
    if (ok)
        loop();
    disconnect();
}

bool TivWaylandClipboard::Private::connect() {
    display = wl_display_connect(socketName.isEmpty() ? nullptr : socketName.constData());
    if (!display) {
        qCDebug(tivWayland) << "Cannot connect to the compositor" << socketName;
        return false;
    }
    {
        std::lock_guard lock(mutex);
        if (quit)
            return false;
        displayFd = wl_display_get_fd(display);
    }
    static const wl_registry_listener registryListener = {&Private::onGlobal,
                                                          &Private::onGlobalRemove};
    registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, this);
    if (wl_display_roundtrip(display) < 0)
        return false;

    Global global;
    if (extGlobal.name) {
        protocol = &extProtocol;
        global = extGlobal;
    } else if (wlrGlobal.name) {
        protocol = &wlrProtocol;
        global = wlrGlobal;
    } else {
        qCDebug(tivWayland, "The compositor offers no data-control manager");
        return false;
    }
    if (!seatGlobal.name) {
        qCDebug(tivWayland, "The compositor offers no seat");
        return false;
    }
    seat =
        static_cast<wl_seat *>(wl_registry_bind(registry, seatGlobal.name, &wl_seat_interface, 1));
    manager =
        static_cast<wl_proxy *>(wl_registry_bind(registry, global.name, protocol->managerInterface,
                                                 std::min(global.version, protocol->version)));
    device = protocol->getDevice(manager, seat);
    protocol->listenDevice(device, this);
    // The compositor answers with the current selection.
    return wl_display_roundtrip(display) >= 0;
}

bool TivWaylandClipboard::Private::takeCommands() {
    std::shared_ptr<const QByteArray> write;
    quint64 generation = 0;
    bool read = false;
    {
        std::lock_guard lock(mutex);
        // Also when the seat went away during the last events.
        if (quit || state == State::Failed)
            return false;
        if (writeWanted) {
            writeWanted = false;
            write = ownBytes;
            generation = ownGeneration;
        }
        read = readWanted && !result;
    }
    if (write)
        setOwnSelection(std::move(write), generation);
    if (read && !reading)
        startRead();
    return true;
}

void TivWaylandClipboard::Private::loop() {
    std::vector<pollfd> fds;
    for (;;) {
        if (!takeCommands())
            return;
        while (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0)
                return fail();
        }
        bool blocked = false;
        if (wl_display_flush(display) < 0) {
            if (errno != EAGAIN) {
                wl_display_cancel_read(display);
                return fail();
            }
            blocked = true;
        }

        fds.clear();
        fds.push_back({wl_display_get_fd(display), short(POLLIN | (blocked ? POLLOUT : 0)), 0});
        fds.push_back({wakeFd, POLLIN, 0});
        const std::size_t readingAt = fds.size();
        if (reading && reading->fd >= 0)
            fds.push_back({reading->fd, POLLIN, 0});
        const std::size_t servesAt = fds.size();
        for (const Serve &s : serves)
            fds.push_back({s.fd, POLLOUT, 0});

        const int ready = ::poll(fds.data(), fds.size(), nextTimeoutMs());
        if (ready < 0 && errno != EINTR) {
            wl_display_cancel_read(display);
            return fail();
        }
        if (ready > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP))) {
            if (wl_display_read_events(display) < 0)
                return fail();
        } else {
            wl_display_cancel_read(display);
        }
        if (wl_display_dispatch_pending(display) < 0)
            return fail();
        if (fds[1].revents & POLLIN) {
            uint64_t count = 0;
            [[maybe_unused]] const auto got = ::read(wakeFd, &count, sizeof count);
        }
        // The events just handled may have ended that read and begun another (on a new pipe,
        // perhaps under the same number): reading a pipe with nothing in it does no harm.
        if (readingAt < servesAt && reading && reading->fd == fds[readingAt].fd &&
            fds[readingAt].revents)
            continueRead();
        // Pastes only end below, and new ones are added at the end, so the indexes hold.
        for (std::size_t i = 0; servesAt + i < fds.size(); ++i) {
            if (fds[servesAt + i].revents)
                serve(i);
        }
        std::erase_if(serves, [](const Serve &s) { return s.fd < 0; });
        checkDeadlines();
    }
}

void TivWaylandClipboard::Private::fail() {
    qCWarning(tivWayland) << "The connection to the compositor was lost; the clipboard is no "
                             "longer followed";
    {
        std::lock_guard lock(mutex);
        state = State::Failed;
        ++selectionSerial;
        result.reset();
        readWanted = false;
        ownBytes.reset();
    }
    ++changes;
    answered.notify_all();
    emit q->changed();
}

void TivWaylandClipboard::Private::disconnect() {
    abortRead();
    for (Serve &s : serves)
        closeServe(s);
    serves.clear();
    if (display && protocol) {
        for (OfferRecord *offer : announced)
            destroyOffer(offer);
        announced.clear();
        if (selection)
            destroyOffer(selection);
        selection = nullptr;
        for (SourceRecord *source : sources) {
            protocol->destroySource(source->proxy);
            delete source;
        }
        sources.clear();
        if (device)
            protocol->destroyDevice(device);
        if (manager)
            protocol->destroyManager(manager);
    }
    if (seat)
        wl_seat_destroy(seat);
    if (registry)
        wl_registry_destroy(registry);
    {
        std::lock_guard lock(mutex);
        displayFd = -1;
    }
    if (display) {
        wl_display_flush(display);
        wl_display_disconnect(display);
    }
    display = nullptr;
}

void TivWaylandClipboard::Private::destroyOffer(OfferRecord *offer) {
    protocol->destroyOffer(offer->proxy);
    delete offer;
}

void TivWaylandClipboard::Private::startRead() {
    int timeoutMs = 0;
    {
        std::lock_guard lock(mutex);
        timeoutMs = readTimeoutMs;
    }
    reading.emplace();
    reading->serial = workerSerial;
    reading->timeoutMs = timeoutMs;
    reading->totalBy = Clock::now() + std::chrono::milliseconds(totalTimeoutMs.load());
    if (selection) {
        const auto offers = [&](const char *type) {
            return std::find(selection->types.begin(), selection->types.end(), QByteArray(type)) !=
                   selection->types.end();
        };
        for (const char *type : PlainTypes) {
            if (offers(type)) {
                reading->types.emplace_back(type);
                break;
            }
        }
        if (offers(HtmlType))
            reading->types.emplace_back(HtmlType);
    }
    nextType();
}

void TivWaylandClipboard::Private::nextType() {
    if (reading->types.empty())
        return finishRead(TivClipboardContent());
    reading->type = reading->types.front();
    reading->types.erase(reading->types.begin());
    reading->bytes.clear();
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) < 0) {
        qCWarning(tivClipboard, "No pipe to read the compositor's clipboard: %s",
                  std::strerror(errno));
        return finishRead(TivClipboardContent());
    }
    // libwayland sends a copy of the writing end; ours must be closed, or the end of the data
    // would never show.
    protocol->receive(selection->proxy, reading->type.constData(), pipeFds[1]);
    ::close(pipeFds[1]);
    reading->fd = pipeFds[0];
    reading->answerBy = Clock::now() + std::chrono::milliseconds(reading->timeoutMs);
}

void TivWaylandClipboard::Private::continueRead() {
    const qint64 cap = maxBytes.load();
    for (;;) {
        const ssize_t got = ::read(reading->fd, buffer.data(), buffer.size());
        if (got > 0) {
            if (reading->bytes.size() + got > cap) {
                TivClipboardContent content;
                content.kind = TivClipboardContent::TooLarge;
                return finishRead(content);
            }
            reading->bytes.append(buffer.data(), qsizetype(got));
            const Clock::time_point now = Clock::now();
            if (now >= reading->totalBy) {
                TivClipboardContent content;
                content.kind = TivClipboardContent::TimedOut;
                return finishRead(content);
            }
            reading->answerBy = now + std::chrono::milliseconds(reading->timeoutMs);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno == EAGAIN)
            return;
        // The whole text, or a broken pipe (the owner refused): take it, or try the next type.
        ::close(reading->fd);
        reading->fd = -1;
        if (got == 0 && !reading->bytes.isEmpty()) {
            TivClipboardContent content;
            if (reading->type == HtmlType) {
                content.kind = TivClipboardContent::Html;
                content.data = TivClipboardText::decodeHtml(reading->bytes);
            } else {
                content.kind = TivClipboardContent::PlainText;
                content.data = QString::fromUtf8(reading->bytes);
            }
            reading->bytes = QByteArray();
            if (!content.data.isEmpty())
                return finishRead(std::move(content));
        }
        return nextType();
    }
}

void TivWaylandClipboard::Private::abortRead() {
    if (reading && reading->fd >= 0)
        ::close(reading->fd);
    reading.reset();
}

void TivWaylandClipboard::Private::finishRead(TivClipboardContent content) {
    const quint64 serial = reading->serial;
    abortRead();
    bool late = false;
    {
        std::lock_guard lock(mutex);
        if (serial != selectionSerial)
            return;
        late = windowGaveUp && content.kind != TivClipboardContent::TimedOut;
        windowGaveUp = false;
        readWanted = false;
        result = Result{serial, std::move(content)};
    }
    answered.notify_all();
    if (late) {
        // read() reported this read as timed out; what it found counts as a change.
        ++changes;
        emit q->changed();
    }
}

void TivWaylandClipboard::Private::setOwnSelection(std::shared_ptr<const QByteArray> bytes,
                                                   quint64 generation) {
    wl_proxy *source = protocol->createSource(manager);
    auto *record = new SourceRecord{this, source, generation, std::move(bytes)};
    protocol->listenSource(source, record);
    for (const char *type : OwnTypes)
        protocol->offer(source, type);
    protocol->setSelection(device, source);
    sources.push_back(record);
}

void TivWaylandClipboard::Private::serve(std::size_t index) {
    Serve &s = serves[index];
    if (s.fd < 0)
        return;
    const qsizetype left = s.bytes->size() - s.done;
    if (left > 0) {
        const ssize_t put =
            ::write(s.fd, s.bytes->constData() + s.done, std::size_t(std::min(left, 4 * Piece)));
        if (put < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (put < 0)
            qCWarning(tivClipboard,
                      "A program pasting this program's text stopped reading after "
                      "%lld of %lld bytes: %s",
                      qlonglong(s.done), qlonglong(s.bytes->size()), std::strerror(errno));
        if (put > 0) {
            s.done += put;
            s.deadline = Clock::now() + std::chrono::milliseconds(ServeTimeoutMs);
            if (s.done < s.bytes->size())
                return;
        }
    }
    closeServe(s);
}

void TivWaylandClipboard::Private::closeServe(Serve &s) {
    if (s.fd < 0)
        return;
    ::close(s.fd);
    s.fd = -1;
    s.bytes.reset();
    // A paster that went away raised SIGPIPE on this thread, where it is blocked: take it.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    const timespec now{0, 0};
    while (sigtimedwait(&pipeSignal, nullptr, &now) > 0) {
    }
}

int TivWaylandClipboard::Private::nextTimeoutMs() const {
    std::optional<Clock::time_point> next;
    const auto consider = [&next](Clock::time_point when) {
        if (!next || when < *next)
            next = when;
    };
    if (reading && reading->fd >= 0) {
        consider(reading->answerBy);
        consider(reading->totalBy);
    }
    for (const Serve &s : serves)
        consider(s.deadline);
    return next ? msUntil(*next, Clock::now()) : -1;
}

void TivWaylandClipboard::Private::checkDeadlines() {
    const Clock::time_point now = Clock::now();
    if (reading && reading->fd >= 0 && (now >= reading->answerBy || now >= reading->totalBy)) {
        TivClipboardContent content;
        content.kind = TivClipboardContent::TimedOut;
        finishRead(content);
    }
    for (Serve &s : serves) {
        if (s.fd >= 0 && now >= s.deadline) {
            qCWarning(tivClipboard,
                      "A program pasting this program's text took no more for %d ms, "
                      "after %lld of %lld bytes",
                      ServeTimeoutMs, qlonglong(s.done), qlonglong(s.bytes->size()));
            closeServe(s);
        }
    }
    std::erase_if(serves, [](const Serve &s) { return s.fd < 0; });
}

TivWaylandClipboard::TivWaylandClipboard(const QByteArray &socketName)
    : d(std::make_unique<Private>()) {
    d->q = this;
    d->socketName = socketName;
    d->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (d->wakeFd < 0) {
        qCWarning(tivClipboard, "No event descriptor for the compositor's clipboard: %s",
                  std::strerror(errno));
        d->state = Private::State::Failed;
        return;
    }
    d->thread = std::thread([p = d.get()] { p->run(); });
    std::unique_lock lock(d->mutex);
    if (!d->answered.wait_for(lock, std::chrono::milliseconds(ConnectTimeoutMs),
                              [this] { return d->state != Private::State::Connecting; })) {
        d->state = Private::State::Failed;
        if (d->displayFd >= 0)
            ::shutdown(d->displayFd, SHUT_RDWR);
    }
}

TivWaylandClipboard::~TivWaylandClipboard() {
    if (d->thread.joinable()) {
        {
            std::lock_guard lock(d->mutex);
            d->quit = true;
            // Still waiting for the compositor's first answers: end that wait.
            if (d->state != Private::State::Running && d->displayFd >= 0)
                ::shutdown(d->displayFd, SHUT_RDWR);
        }
        d->wake();
        d->thread.join();
    }
    if (d->wakeFd >= 0)
        ::close(d->wakeFd);
}

bool TivWaylandClipboard::isValid() const {
    std::lock_guard lock(d->mutex);
    return d->state == Private::State::Running;
}

QString TivWaylandClipboard::protocolName() const {
    std::lock_guard lock(d->mutex);
    return d->protocolName;
}

quint64 TivWaylandClipboard::changeCount() {
    return d->changes.load();
}

TivClipboardContent TivWaylandClipboard::read(int timeoutMs) {
    TivClipboardContent content;
    std::unique_lock lock(d->mutex);
    if (d->state != Private::State::Running)
        return content;
    // Our own text needs no trip through the compositor and back to ourselves.
    if (d->ownBytes) {
        content.data = QString::fromUtf8(*d->ownBytes);
        if (!content.data.isEmpty())
            content.kind = TivClipboardContent::PlainText;
        return content;
    }
    const quint64 serial = d->selectionSerial;
    const auto settled = [&] {
        return (d->result && d->result->serial >= serial) || d->state != Private::State::Running;
    };
    if (!settled()) {
        if (!d->readWanted) {
            d->readWanted = true;
            d->readTimeoutMs = std::max(timeoutMs, 1);
            d->wake();
        }
        d->windowGaveUp = false;
        const int waitMs = std::min(d->windowWaitMs.load(), std::max(timeoutMs, 0));
        d->answered.wait_for(lock, std::chrono::milliseconds(waitMs), settled);
    }
    if (d->result && d->result->serial >= serial) {
        content = std::move(d->result->content);
        d->result.reset();
        return content;
    }
    if (d->state != Private::State::Running)
        return content;
    d->windowGaveUp = true;
    content.kind = TivClipboardContent::TimedOut;
    return content;
}

bool TivWaylandClipboard::writePlainText(const QString &text) {
    std::lock_guard lock(d->mutex);
    if (d->state != Private::State::Running)
        return false;
    d->ownBytes = std::make_shared<const QByteArray>(text.toUtf8());
    ++d->ownGeneration;
    d->writeWanted = true;
    d->wake();
    return true;
}

void TivWaylandClipboard::setMaxBytes(qint64 bytes) {
    d->maxBytes = bytes;
}

void TivWaylandClipboard::setTotalTimeout(int ms) {
    d->totalTimeoutMs = ms;
}

void TivWaylandClipboard::setWindowWait(int ms) {
    d->windowWaitMs = ms;
}

int TivWaylandClipboard::windowWait() const {
    return d->windowWaitMs.load();
}

void TivWaylandClipboard::watchChanges(std::function<void()> onChange) {
    disconnect(d->watching);
    if (onChange)
        d->watching = connect(this, &TivWaylandClipboard::changed, this, std::move(onChange),
                              Qt::QueuedConnection);
}

bool TivWaylandClipboard::readUnderWay() {
    std::lock_guard lock(d->mutex);
    return d->state == Private::State::Running && (d->readWanted || d->result.has_value());
}

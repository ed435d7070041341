// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivwaylandclipboard.h"

#include "platform/tivclipboardmailbox.h"
#include "platform/tivplatformlog.h"
#include "tivwaylandconnection.h"
#include "tivwaylandoffer.h"
#include "tivwaylandread.h"

#include <wayland-client.h>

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
#include <climits>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// The compositor must tell its globals and the current selection within this.
constexpr int ConnectTimeoutMs = 3000;
// The names under which our own plain text is offered.
constexpr const char *OwnTypes[] = {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING"};

int pollTimeout(const QDeadlineTimer &deadline) {
    if (deadline.isForever())
        return -1;
    // Rounded up, so that the wait does not end just before the moment.
    const qint64 ns = deadline.remainingTimeNSecs();
    return ns <= 0 ? 0 : int(std::min<qint64>((ns + 999999) / 1000000, INT_MAX));
}

} // namespace

struct TivWaylandClipboard::Private : TivWaylandConnection::Events {
    enum class State { Connecting, Running, Failed };

    // A read of every form, asked for by the window's thread, which waits for `done` (under
    // `mutex`) and lets it go once its own wait is over.
    struct FormsJob {
        TivReadBounds bounds;
        bool done = false;
        bool read = false; // false: no owner, or the clipboard changed meanwhile
        std::vector<TivClipboardForm> forms;
        QStringList leftOut;
    };

    TivWaylandClipboard *q = nullptr;
    QByteArray socketName;
    TivClipboardMailbox mailbox;

    // Shared between the window's thread and the clipboard's thread, under `mutex`.
    std::mutex mutex;
    std::condition_variable connected;
    State state = State::Connecting;
    QString protocolName;
    std::shared_ptr<const QByteArray> ownBytes; // our text, while it is the selection
    quint64 ownGeneration = 0;
    std::optional<std::vector<TivWaylandForm>> writeWanted;
    bool owned = false; // our last write is still the selection
    std::shared_ptr<FormsJob> formsWanted;
    std::condition_variable formsDone;
    bool quit = false;
    int displayFd = -1;
    // Round trips asked for by presses (askCatchUp), numbered; the newest answered; the newest
    // a caller stopped waiting for, whose answer is told through changed().
    quint64 catchUpAsked = 0;
    quint64 catchUpAnswered = 0;
    quint64 catchUpAwaited = 0;
    std::condition_variable caughtUp;

    std::atomic<quint64> changes{0};
    int wakeFd = -1;
    std::thread thread;
    QMetaObject::Connection watching; // the window's thread's

    // The clipboard thread's own.
    TivWaylandConnection connection{*this};
    std::unique_ptr<TivWaylandOffer> selection;
    std::unique_ptr<TivWaylandRead> reading;
    TivClipboardMailbox::Request readRequest;
    std::unique_ptr<TivWaylandFormsRead> formsReading;
    std::shared_ptr<FormsJob> formsJob;
    TivWaylandPastes pastes;
    std::vector<std::unique_ptr<TivWaylandSource>> sources;
    struct RoundTrip {
        Private *p = nullptr;
        quint64 ticket = 0;
        wl_callback *callback = nullptr;
    };
    std::vector<std::unique_ptr<RoundTrip>> roundTrips;
    quint64 catchUpSent = 0;

    void wake() const {
        const uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wakeFd, &one, sizeof one);
    }
    void changedNow() {
        ++changes;
        emit q->changed();
    }

    void run();
    bool connect();
    void loop();
    bool takeCommands();
    void fail();
    void disconnect();
    void endRead();
    void finishReadIfDone();
    void finishFormsIfDone();
    void endForms(bool read);
    void setOwnSelection(std::vector<TivWaylandForm> forms, quint64 generation);
    void startRoundTrip(quint64 ticket);
    void roundTripAnswered(RoundTrip *trip);

    void selectionChanged(std::unique_ptr<TivWaylandOffer> offer) override;
    void seatGone() override { fail(); }
};

void TivWaylandClipboard::Private::selectionChanged(std::unique_ptr<TivWaylandOffer> offer) {
    // The read of what the clipboard held is of no use; one the window waits for is asked for
    // again (the mailbox moves it on), for what it holds now.
    reading.reset();
    // What was read of every form belongs to a copy that is gone.
    endForms(false);
    selection = std::move(offer);
    mailbox.moveOn();
    changedNow();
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
            protocolName = QString::fromLatin1(connection.protocol()->name);
    }
    connected.notify_all();
    if (ok)
        loop();
    else
        mailbox.close();
    disconnect();
}

bool TivWaylandClipboard::Private::connect() {
    const int fd = connection.connectDisplay(socketName);
    if (fd < 0)
        return false;
    {
        std::lock_guard lock(mutex);
        if (quit)
            return false;
        displayFd = fd;
    }
    return connection.bind();
}

bool TivWaylandClipboard::Private::takeCommands() {
    std::optional<std::vector<TivWaylandForm>> write;
    quint64 generation = 0;
    std::shared_ptr<FormsJob> forms;
    quint64 catchUp = 0;
    {
        std::lock_guard lock(mutex);
        // Also when the seat went away during the last events.
        if (quit || state == State::Failed)
            return false;
        write.swap(writeWanted);
        generation = ownGeneration;
        forms.swap(formsWanted);
        catchUp = catchUpAsked;
    }
    if (write)
        setOwnSelection(std::move(*write), generation);
    // One round trip answers every ask made before it is sent.
    if (catchUp > catchUpSent)
        startRoundTrip(catchUp);
    if (forms) {
        endForms(false);
        formsJob = std::move(forms);
        formsReading = std::make_unique<TivWaylandFormsRead>(selection.get(), formsJob->bounds);
        finishFormsIfDone();
    }
    if (!reading) {
        if (const std::optional<TivClipboardMailbox::Request> request = mailbox.takeRequest()) {
            readRequest = *request;
            reading = std::make_unique<TivWaylandRead>(selection.get(), request->bounds);
            finishReadIfDone();
        }
    }
    return true;
}

void TivWaylandClipboard::Private::loop() {
    wl_display *display = connection.display();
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
        const int readingFd = reading ? reading->fd() : -1;
        if (readingFd >= 0)
            fds.push_back({readingFd, POLLIN, 0});
        pastes.watch(fds);
        const std::size_t formsAt = fds.size();
        if (formsReading)
            formsReading->watch(fds);

        QDeadlineTimer next = pastes.nextDeadline();
        if (readingFd >= 0)
            next = std::min(next, reading->deadline());
        if (formsReading)
            next = std::min(next, formsReading->deadline());
        const int ready = ::poll(fds.data(), fds.size(), pollTimeout(next));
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
        if (readingFd >= 0 && reading && reading->fd() == readingFd && fds[2].revents) {
            reading->continueRead();
            finishReadIfDone();
        }
        pastes.handle(fds);
        pastes.checkDeadlines();
        if (reading) {
            reading->checkDeadline();
            finishReadIfDone();
        }
        // Events handled above may have ended that read (the clipboard changed) and begun none.
        if (formsReading && fds.size() > formsAt) {
            formsReading->handle(std::vector<pollfd>(fds.begin() + formsAt, fds.end()));
            finishFormsIfDone();
        }
        if (formsReading) {
            formsReading->checkDeadline();
            finishFormsIfDone();
        }
    }
}

void TivWaylandClipboard::Private::startRoundTrip(quint64 ticket) {
    static const wl_callback_listener listener = {[](void *data, wl_callback *, uint32_t) {
        auto *trip = static_cast<RoundTrip *>(data);
        trip->p->roundTripAnswered(trip);
    }};
    catchUpSent = ticket;
    auto trip = std::make_unique<RoundTrip>();
    trip->p = this;
    trip->ticket = ticket;
    trip->callback = wl_display_sync(connection.display());
    wl_callback_add_listener(trip->callback, &listener, trip.get());
    roundTrips.push_back(std::move(trip));
}

// Events are handled in the order the compositor sent them: the selection events of every copy
// made before the ask have been handled by now (the change count has moved, the mailbox serial
// too).
void TivWaylandClipboard::Private::roundTripAnswered(RoundTrip *trip) {
    bool tell = false;
    {
        std::lock_guard lock(mutex);
        catchUpAnswered = std::max(catchUpAnswered, trip->ticket);
        if (catchUpAwaited != 0 && catchUpAwaited <= catchUpAnswered) {
            catchUpAwaited = 0;
            tell = true;
        }
    }
    caughtUp.notify_all();
    wl_callback_destroy(trip->callback);
    std::erase_if(roundTrips, [trip](const auto &t) { return t.get() == trip; });
    // A press that stopped waiting learns at once that it may decide now.
    if (tell)
        emit q->changed();
}

void TivWaylandClipboard::Private::finishReadIfDone() {
    if (!reading || !reading->finished())
        return;
    TivClipboardContent content = reading->takeContent();
    reading.reset();
    mailbox.deliver(readRequest, std::move(content));
}

void TivWaylandClipboard::Private::finishFormsIfDone() {
    if (formsReading && formsReading->finished())
        endForms(true);
}

void TivWaylandClipboard::Private::endForms(bool read) {
    if (!formsJob)
        return;
    std::vector<TivClipboardForm> forms;
    QStringList leftOut;
    if (read && formsReading) {
        forms = formsReading->takeForms();
        leftOut = formsReading->takeLeftOut();
    }
    formsReading.reset();
    {
        std::lock_guard lock(mutex);
        formsJob->read = read && selection;
        formsJob->forms = std::move(forms);
        formsJob->leftOut = std::move(leftOut);
        formsJob->done = true;
    }
    formsJob.reset();
    formsDone.notify_all();
}

void TivWaylandClipboard::Private::fail() {
    qCWarning(tivWayland) << "The connection to the compositor was lost; the clipboard is no "
                             "longer followed";
    {
        std::lock_guard lock(mutex);
        state = State::Failed;
        ownBytes.reset();
        owned = false;
    }
    endForms(false);
    mailbox.close();
    connected.notify_all();
    caughtUp.notify_all();
    changedNow();
}

void TivWaylandClipboard::Private::disconnect() {
    for (const auto &trip : roundTrips)
        wl_callback_destroy(trip->callback);
    roundTrips.clear();
    reading.reset();
    endForms(false);
    pastes.closeAll();
    selection.reset();
    sources.clear();
    {
        std::lock_guard lock(mutex);
        displayFd = -1;
    }
    connection.close();
}

void TivWaylandClipboard::Private::setOwnSelection(std::vector<TivWaylandForm> forms,
                                                   quint64 generation) {
    auto source = std::make_unique<TivWaylandSource>(
        *connection.protocol(), connection.manager(), std::move(forms), generation, pastes,
        [this](TivWaylandSource *cancelled) {
            // Another program (or a newer write of ours) took the clipboard.
            {
                std::lock_guard lock(mutex);
                if (cancelled->generation() == ownGeneration) {
                    ownBytes.reset();
                    owned = false;
                }
            }
            std::erase_if(sources, [cancelled](const auto &s) { return s.get() == cancelled; });
        });
    connection.setSelection(source->proxy());
    sources.push_back(std::move(source));
}

TivWaylandClipboard::TivWaylandClipboard(const QByteArray &socketName)
    : d(std::make_unique<Private>()) {
    d->q = this;
    d->socketName = socketName;
    d->mailbox.setWake([p = d.get()] { p->wake(); });
    d->mailbox.setOnLate([p = d.get()] { p->changedNow(); });
    // A read given up on has ended: no change, but a press waiting for it learns at once.
    d->mailbox.setOnEnded([p = d.get()] { emit p->q->changed(); });
    d->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (d->wakeFd < 0) {
        qCWarning(tivClipboard, "No event descriptor for the compositor's clipboard: %s",
                  std::strerror(errno));
        d->state = Private::State::Failed;
        d->mailbox.close();
        return;
    }
    d->thread = std::thread([p = d.get()] { p->run(); });
    std::unique_lock lock(d->mutex);
    if (!d->connected.wait_for(lock, std::chrono::milliseconds(ConnectTimeoutMs),
                               [this] { return d->state != Private::State::Connecting; })) {
        d->state = Private::State::Failed;
        d->mailbox.close();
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
        d->mailbox.close();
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
    {
        std::lock_guard lock(d->mutex);
        if (d->state != Private::State::Running)
            return content;
        // Our own text needs no trip through the compositor and back to ourselves.
        if (d->ownBytes) {
            content.data = QString::fromUtf8(*d->ownBytes);
            if (!content.data.isEmpty())
                content.kind = TivClipboardContent::PlainText;
            return content;
        }
    }
    return d->mailbox.collect(std::max(timeoutMs, 1), limits());
}

bool TivWaylandClipboard::writePlainText(const QString &text) {
    auto bytes = std::make_shared<const QByteArray>(text.toUtf8());
    std::vector<TivWaylandForm> forms;
    for (const char *type : OwnTypes)
        forms.push_back({QByteArray(type), bytes});
    {
        std::lock_guard lock(d->mutex);
        if (d->state == Private::State::Running) {
            d->ownBytes = std::move(bytes);
            d->owned = true;
            ++d->ownGeneration;
            d->writeWanted = std::move(forms);
            d->wake();
            return true;
        }
    }
    // No compositor to write to: the toolkit's clipboard is what the other programs may see.
    return writeThroughToolkit(text);
}

bool TivWaylandClipboard::writeForms(std::vector<TivWaylandForm> forms) {
    std::lock_guard lock(d->mutex);
    if (d->state != Private::State::Running)
        return false;
    d->ownBytes.reset();
    d->owned = true;
    ++d->ownGeneration;
    d->writeWanted = std::move(forms);
    d->wake();
    return true;
}

bool TivWaylandClipboard::ownsClipboard() {
    std::lock_guard lock(d->mutex);
    return d->state == Private::State::Running && d->owned;
}

bool TivWaylandClipboard::readEveryForm(int answerMs, int budgetMs,
                                        std::vector<TivClipboardForm> &forms,
                                        QStringList &leftOut) {
    TivClipboardLimits bounded = limits();
    bounded.totalTimeoutMs = std::min(bounded.totalTimeoutMs, budgetMs);
    auto job = std::make_shared<Private::FormsJob>();
    job->bounds = TivReadBounds::start(answerMs, bounded);
    std::unique_lock lock(d->mutex);
    if (d->state != Private::State::Running)
        return false;
    d->formsWanted = job;
    d->wake();
    // The clipboard's thread ends the read by its deadline; the margin only covers that thread
    // being late to run.
    d->formsDone.wait_for(lock, std::chrono::milliseconds(bounded.totalTimeoutMs + 100),
                          [&] { return job->done || d->state != Private::State::Running; });
    if (!job->done) {
        if (d->formsWanted == job)
            d->formsWanted.reset();
        return false;
    }
    forms = std::move(job->forms);
    leftOut << job->leftOut;
    return job->read;
}

bool TivWaylandClipboard::writeEveryForm(std::vector<TivClipboardForm> given) {
    std::vector<TivWaylandForm> forms;
    forms.reserve(given.size());
    for (TivClipboardForm &form : given) {
        // Forms with the same bytes (the text under its several names) share them.
        std::shared_ptr<const QByteArray> bytes;
        for (const TivWaylandForm &earlier : forms) {
            if (*earlier.bytes == form.data) {
                bytes = earlier.bytes;
                break;
            }
        }
        if (!bytes)
            bytes = std::make_shared<const QByteArray>(std::exchange(form.data, QByteArray()));
        forms.push_back({form.mimeType.toLatin1(), std::move(bytes)});
    }
    return writeForms(std::move(forms));
}

void TivWaylandClipboard::watchChanges(std::function<void()> onChange) {
    disconnect(d->watching);
    if (onChange)
        d->watching = connect(this, &TivWaylandClipboard::changed, this, std::move(onChange),
                              Qt::QueuedConnection);
}

quint64 TivWaylandClipboard::askCatchUp() {
    quint64 ticket = 0;
    {
        std::lock_guard lock(d->mutex);
        if (d->state != Private::State::Running)
            return 0;
        ticket = ++d->catchUpAsked;
    }
    d->wake();
    return ticket;
}

bool TivWaylandClipboard::caughtUp(quint64 ticket, int waitMs) {
    std::unique_lock lock(d->mutex);
    // Without the compositor there is nothing more to wait for.
    const auto answered = [&] {
        return d->catchUpAnswered >= ticket || d->state != Private::State::Running;
    };
    if (d->caughtUp.wait_for(lock, std::chrono::milliseconds(std::max(waitMs, 0)), answered))
        return true;
    d->catchUpAwaited = std::max(d->catchUpAwaited, ticket);
    return false;
}

bool TivWaylandClipboard::readUnderWay() {
    return isValid() && d->mailbox.underWay();
}

void TivWaylandClipboard::prepareWith(std::function<void(TivClipboardContent &)> prepare) {
    d->mailbox.setPrepare(std::move(prepare));
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tivwaylandprotocol.h"

#include <QByteArray>
#include <QDeadlineTimer>

#include <functional>
#include <memory>
#include <vector>

struct pollfd;

// One form of a copy this program offers: a mime type, and the bytes a program pasting it gets.
// Several forms may share their bytes.
struct TivWaylandForm {
    QByteArray type;
    std::shared_ptr<const QByteArray> bytes;
};

// The programs pasting what this program offers: each gets the bytes through the pipe it gave,
// without blocking, and is dropped when it takes nothing for a while. A paste goes on after the
// copy it came from has been replaced.
class TivWaylandPastes {
public:
    // A program pasting that takes nothing for this long is dropped, and so are pastes beyond
    // this many at once.
    static constexpr int ServeTimeoutMs = 10000;
    static constexpr std::size_t MaxPastes = 32;

    TivWaylandPastes() = default;
    ~TivWaylandPastes();
    TivWaylandPastes(const TivWaylandPastes &) = delete;
    TivWaylandPastes &operator=(const TivWaylandPastes &) = delete;

    // Takes `fd` over.
    void add(int fd, std::shared_ptr<const QByteArray> bytes);
    // Appends the descriptors to watch; handle() then takes the same vector after poll().
    void watch(std::vector<pollfd> &fds);
    void handle(const std::vector<pollfd> &fds);
    // The soonest a paste is dropped for taking nothing; forever when there is none.
    QDeadlineTimer nextDeadline() const;
    void checkDeadlines();
    void closeAll();

private:
    struct Paste {
        int fd;
        std::shared_ptr<const QByteArray> bytes;
        qsizetype done;
        QDeadlineTimer deadline;
    };
    void serve(Paste &paste);
    static void close(Paste &paste);

    std::vector<Paste> mPastes;
    std::size_t mWatchedAt = 0;
    std::size_t mWatched = 0;
};

// A copy of this program's own on the clipboard: a data-control source offering its forms,
// whose pastes the given pastes serve. Ends when another copy takes the clipboard (`onCancelled`
// is then called, and may destroy it).
class TivWaylandSource : public TivDataControlSourceEvents {
public:
    TivWaylandSource(const TivDataControlProtocol &protocol, wl_proxy *manager,
                     std::vector<TivWaylandForm> forms, quint64 generation,
                     TivWaylandPastes &pastes, std::function<void(TivWaylandSource *)> onCancelled);
    ~TivWaylandSource() override;
    TivWaylandSource(const TivWaylandSource &) = delete;
    TivWaylandSource &operator=(const TivWaylandSource &) = delete;

    wl_proxy *proxy() const { return mProxy; }
    // Which write of the program this copy is.
    quint64 generation() const { return mGeneration; }

    void send(const char *mimeType, int fd) override;
    void cancelled() override;

private:
    const TivDataControlProtocol &mProtocol;
    wl_proxy *mProxy;
    std::vector<TivWaylandForm> mForms;
    quint64 mGeneration;
    TivWaylandPastes &mPastes;
    std::function<void(TivWaylandSource *)> mOnCancelled;
};

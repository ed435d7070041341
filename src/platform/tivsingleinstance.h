// SPDX-License-Identifier: GPL-3.0-or-later
// Platform layer (src/platform): all that differs between desktops, one interface with its
// backends (dummy/, x11/, wayland/, unix/). Uses Qt and the system's libraries only.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

// Keeps one running instance per user and display. The running instance holds a lock file and
// listens on a local socket, both in the user's private runtime folder; a later start finds the
// lock taken and hands its request (one word, see TivCommandLine::RequestWord) over the socket.
//
// The lock is an flock() on an open file, so the system drops it when the process dies, even by
// kill -9: a socket file left behind by a crashed run is then recognised as stale and replaced.
// Both sides check that the other end belongs to the same user (SO_PEERCRED), and the folder
// must be the user's own and closed to everybody else. (The Unix implementation lives in unix/.)
class TivSingleInstance : public QObject {
    Q_OBJECT
public:
    // `folder` holds the lock and the socket; `key` tells instances on different displays apart.
    TivSingleInstance(const QString &folder, const QString &key, QObject *parent = nullptr);
    ~TivSingleInstance() override;

    // The user's private runtime folder: $XDG_RUNTIME_DIR (empty, with the reason in *problem,
    // when that is not private), or, when it is not set, the first private one of
    // /tmp/tiv-purlex-<uid>, tiv-purlex in the user's cache folder and ~/.tiv-purlex (each made
    // with mode 0700 when missing): a folder in /tmp that another user made first is passed by.
    static QString RuntimeFolder(QString *problem);
    // The same choice without XDG_RUNTIME_DIR, with the three parent folders given; empty, with
    // every refusal in *problem, when none of them will do.
    static QString FallbackRuntimeFolder(const QString &temporary, const QString &cache,
                                         const QString &home, QString *problem);
    // A real folder (not a symbolic link) owned by this user that no one else may enter or read.
    static bool IsPrivateFolder(const QString &path, QString *problem);
    // The display this process talks to, made safe for a file name ("_0" for ":0.0").
    static QString DisplayKey();

    QString LockPath() const;
    QString SocketPath() const;

    // Takes the lock. True: this process is now the running instance and should Listen. False:
    // another process holds it (or the lock file cannot be used; *problem then says why, naming
    // what is in the lock's place when that is not a plain file).
    bool Claim(QString *problem = nullptr);
    // The running instance opens its socket, replacing a stale one. Requests arrive as
    // Request signals, each after its sender has been told that it was taken.
    bool Listen(QString *problem);
    // A later start hands `word` to the running instance and waits, at most `timeoutMs`, for it
    // to take the request. The running instance may still be starting: connecting is retried.
    bool Send(const QByteArray &word, int timeoutMs, QString *problem);

    // The longest request line taken; longer ones are dropped.
    static constexpr int MaxLine = 64;
    // The most connections held at once, each until its line or its deadline; more wait in the
    // socket's queue. A program that keeps connecting cannot take the descriptors of this one.
    static constexpr int MaxPending = 16;
    // Connections held now (tests).
    int PendingConnections() const { return mPending; }

signals:
    void Request(const QByteArray &word);

private:
    void acceptPending();
    void pauseListening();
    void resumeListening();

    QString mFolder;
    QString mKey;
    int mLockFd = -1;
    int mListenFd = -1;
    QSocketNotifier *mListenNotifier = nullptr;
    int mPending = 0;
    bool mExhaustedWarned = false;
};

// SPDX-License-Identifier: GPL-3.0-or-later
// Platform layer (src/platform): all that differs between desktops, one interface with its
// backends (dummy/, x11/, wayland/, unix/). Uses Qt and the system's libraries only.
#pragma once

#include <QObject>

#include <memory>

// Turns the system's requests to end the program (on Unix SIGTERM, SIGINT and SIGHUP: kill,
// Ctrl+C, logout) into a Qt signal on the event loop, so that the program can close its window
// the normal way and save its settings. Only the platform layer knows the system's signals.
class TivQuitSignals : public QObject {
    Q_OBJECT
public:
    // Starts listening; the handlers stay until this object goes, and are then put back as they
    // were. A second notifier takes the requests over while it lives (notifiers go in the
    // reverse order of their making).
    explicit TivQuitSignals(QObject *parent = nullptr);
    ~TivQuitSignals() override;

    // Whether the requests reach quitRequested(). False when the system refused what is needed
    // (a warning on "tiv.signals" says why); the program then ends the system's default way.
    bool isListening() const;

signals:
    // Once for each batch of requests found together on the event loop.
    void quitRequested();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

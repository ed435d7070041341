// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivkeyboardmove.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>
#include <algorithm>

TivKeyboardMove::TivKeyboardMove(QWidget *window, std::function<void(QPoint)> place)
    : QObject(window), mWindow(window), mPlace(std::move(place)) {}

TivKeyboardMove::~TivKeyboardMove() {
    if (mRunning)
        qApp->removeEventFilter(this);
}

void TivKeyboardMove::start() {
    if (mRunning)
        return;
    mRunning = true;
    mStart = mWindow->pos();
    // Keys and clicks reach the application's filters before the control they are meant for.
    qApp->installEventFilter(this);
    emit runningChanged(true);
}

void TivKeyboardMove::finish() {
    stop();
}

void TivKeyboardMove::cancel() {
    if (!mRunning)
        return;
    mPlace(mStart);
    stop();
}

void TivKeyboardMove::stop() {
    if (!mRunning)
        return;
    mRunning = false;
    qApp->removeEventFilter(this);
    emit runningChanged(false);
}

QPoint TivKeyboardMove::KeptInside(QPoint place, QSize size, QRect area) {
    if (!area.isValid())
        return place;
    // std::clamp would need the upper bound above the lower one: a window larger than the area
    // keeps its top left corner inside.
    const int x = std::max(area.left(), std::min(place.x(), area.right() + 1 - size.width()));
    const int y = std::max(area.top(), std::min(place.y(), area.bottom() + 1 - size.height()));
    return {x, y};
}

QPoint TivKeyboardMove::Moved(QPoint place, QSize size, QRect area, int key,
                              Qt::KeyboardModifiers modifiers) {
    const int step = modifiers & Qt::ShiftModifier ? FineStep : Step;
    QPoint by;
    switch (key) {
    case Qt::Key_Left:
        by = {-step, 0};
        break;
    case Qt::Key_Right:
        by = {step, 0};
        break;
    case Qt::Key_Up:
        by = {0, -step};
        break;
    case Qt::Key_Down:
        by = {0, step};
        break;
    default:
        return place;
    }
    return KeptInside(place + by, size, area);
}

QRect TivKeyboardMove::areaFor(QPoint place) const {
    const QPoint centre = place + QPoint(mWindow->width() / 2, mWindow->height() / 2);
    if (QScreen *screen = QGuiApplication::screenAt(centre))
        return screen->availableGeometry();
    if (QScreen *screen = mWindow->screen())
        return screen->availableGeometry();
    return QRect();
}

bool TivKeyboardMove::eventFilter(QObject *watched, QEvent *event) {
    auto *widget = qobject_cast<QWidget *>(watched);
    const bool ours = widget && widget->window() == mWindow;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        if (!ours)
            break;
        auto *keys = static_cast<QKeyEvent *>(event);
        const int key = keys->key();
        const bool arrow =
            key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
        const bool end = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
        if (!arrow && !end) {
            // A modifier alone (Shift before an arrow) is part of the next step; any other key
            // ends the move and does what it does.
            if (event->type() == QEvent::KeyPress && key != Qt::Key_Shift &&
                key != Qt::Key_Control && key != Qt::Key_Alt && key != Qt::Key_Meta &&
                key != Qt::Key_AltGr)
                finish();
            break;
        }
        // The key is the move's: no shortcut takes it, no control gets it.
        event->accept();
        if (event->type() == QEvent::ShortcutOverride)
            return true;
        if (arrow) {
            const QPoint step =
                Moved(mWindow->pos(), mWindow->size(), QRect(), key, keys->modifiers());
            mPlace(Moved(mWindow->pos(), mWindow->size(), areaFor(step), key, keys->modifiers()));
        } else if (key == Qt::Key_Escape) {
            cancel();
        } else {
            finish();
        }
        return true;
    }
    case QEvent::KeyRelease:
        if (ours) {
            auto *keys = static_cast<QKeyEvent *>(event);
            const int key = keys->key();
            if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up ||
                key == Qt::Key_Down)
                return true;
        }
        break;
    case QEvent::MouseButtonPress:
        finish();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

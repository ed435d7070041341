// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivlabel.h"

#include <QMouseEvent>

TivLabel::TivLabel(const QString &text, QWidget *parent) : QLabel(text, parent) {}

void TivLabel::mousePressEvent(QMouseEvent *event) {
    emit MouseDown(event->position().toPoint());
    if (mTakesPresses)
        event->accept();
    else
        QLabel::mousePressEvent(event);
}

void TivLabel::mouseReleaseEvent(QMouseEvent *event) {
    if (mTakesPresses) {
        emit MouseUp(event->position().toPoint());
        event->accept();
    } else {
        QLabel::mouseReleaseEvent(event);
    }
}

void TivLabel::enterEvent(QEnterEvent *event) {
    emit MouseEnter();
    QLabel::enterEvent(event);
}

void TivLabel::leaveEvent(QEvent *event) {
    emit MouseExit();
    QLabel::leaveEvent(event);
}

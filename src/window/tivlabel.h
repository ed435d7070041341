// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

// A label that tells its holder about presses, releases and the pointer entering or leaving it.
// Labels don't take presses by default: those fall through to the window (drag by background).
class TivLabel : public QLabel {
    Q_OBJECT
public:
    explicit TivLabel(const QString &text = QString(), QWidget *parent = nullptr);

    // A label that takes presses keeps them from the window (no drag by the background) and
    // raises MouseUp for the matching release.
    void setTakesPresses(bool takes) { mTakesPresses = takes; }

signals:
    void MouseDown(QPoint pos);
    void MouseUp(QPoint pos);
    void MouseEnter();
    void MouseExit();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool mTakesPresses = false;
};

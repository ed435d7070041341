// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <utility>

// What the program logged while a test's action ran: every message with its level and category,
// whatever the filter rules let through (set them with QLoggingCategory::setFilterRules first).
struct LoggedMessage {
    QtMsgType type;
    QByteArray category;
    QString message;
};

// Runs `action` with every message captured, and gives them back; Qt's previous handler is back
// in place afterwards.
inline QList<LoggedMessage> messagesOf(const std::function<void()> &action) {
    static QList<LoggedMessage> logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            logged.append({type, QByteArray(context.category), message});
        });
    action();
    qInstallMessageHandler(previous);
    return std::exchange(logged, {});
}

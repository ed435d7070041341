// SPDX-License-Identifier: GPL-3.0-or-later
// The platform layer's fallbacks tell the log why, on their own category of the tiv.* family,
// and only when it is turned on: by default the program says nothing new.
#include "platform/tivplatformlog.h"
#include "platform/x11/tivportal.h"
#include "platform/x11/tivx11clipboard.h"
#include "platform/x11/tivx11events.h"
#include "platform/x11/tivx11rawkeys.h"
#include "testlogcapture.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTest>

#include <functional>

namespace {

// No X server listens there.
const QByteArray NoDisplay = QByteArrayLiteral(":9731");

using Fallback = std::function<bool()>; // runs the fallback; returns whether it fell back

} // namespace

Q_DECLARE_METATYPE(Fallback)

class TestTivPlatformLog : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QLoggingCategory::setFilterRules(QString()); }
    void fallbackSaysWhyWhenTurnedOn_data();
    void fallbackSaysWhyWhenTurnedOn();
    void xwaylandNoteSaysWhatThisDesktopHands_data();
    void xwaylandNoteSaysWhatThisDesktopHands();
};

void TestTivPlatformLog::fallbackSaysWhyWhenTurnedOn_data() {
    QTest::addColumn<Fallback>("fallback");
    QTest::addColumn<QByteArray>("category");
    QTest::addColumn<QString>("says");

    QTest::newRow("key and clipboard notices: no X server")
        << Fallback([] { return !TivX11Events(NoDisplay).isValid(); }) << "tiv.x11"_qba
        << "cannot connect";
    QTest::newRow("raw keys: no X server")
        << Fallback([] { return !TivX11RawKeys(NoDisplay.constData()).available(); })
        << "tiv.x11"_qba
        << "cannot connect";
    QTest::newRow("clipboard reader: no X server")
        << Fallback([] { return !TivX11Clipboard(NoDisplay).isValid(); }) << "tiv.x11"_qba
        << "cannot connect";
    // No bus to ask (the machine's session bus is left alone): the palette decides.
    QTest::newRow("portal: no bus") << Fallback([] {
        const QString name = QStringLiteral("tiv-test-no-bus");
        bool fellBack = false;
        {
            TivPortal portal(
                QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), name),
                QStringLiteral("org.freedesktop.portal.Desktop"));
            portal.refresh();
            fellBack = !portal.accentColor().has_value();
        }
        QDBusConnection::disconnectFromBus(name);
        return fellBack;
    }) << "tiv.portal"_qba
                                    << "palette decides";
}

void TestTivPlatformLog::fallbackSaysWhyWhenTurnedOn() {
    QFETCH(Fallback, fallback);
    QFETCH(QByteArray, category);
    QFETCH(QString, says);

    for (const bool turnedOn : {false, true}) {
        QLoggingCategory::setFilterRules(turnedOn ? QStringLiteral("tiv.*=true") : QString());
        bool fellBack = false;
        const QList<LoggedMessage> logged = messagesOf([&] { fellBack = fallback(); });
        QVERIFY(fellBack);

        QList<LoggedMessage> ours;
        for (const LoggedMessage &m : std::as_const(logged))
            if (m.category.startsWith("tiv."))
                ours.append(m);
        if (!turnedOn) {
            QVERIFY2(ours.isEmpty(), qPrintable(ours.value(0).message));
            continue;
        }
        QVERIFY(!ours.isEmpty());
        for (const LoggedMessage &m : std::as_const(ours)) {
            QCOMPARE(m.category, category);
            QCOMPARE(m.type, QtWarningMsg);
        }
        QVERIFY2(ours.at(0).message.contains(says, Qt::CaseInsensitive),
                 qPrintable(ours.at(0).message));
    }
}

// Without data-control the program reads what the compositor hands to XWayland: GNOME hands
// every copy at once, whatever has the focus; the log must not claim the focus rule there.
void TestTivPlatformLog::xwaylandNoteSaysWhatThisDesktopHands_data() {
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<bool>("everyCopy");
    QTest::newRow("GNOME") << QStringLiteral("GNOME") << true;
    QTest::newRow("a distribution's GNOME") << QStringLiteral("ubuntu:GNOME") << true;
    QTest::newRow("GNOME Classic") << QStringLiteral("GNOME-Classic:GNOME") << true;
    QTest::newRow("another desktop") << QStringLiteral("Hyprland") << false;
    QTest::newRow("not said") << QString() << false;
}

void TestTivPlatformLog::xwaylandNoteSaysWhatThisDesktopHands() {
    QFETCH(QString, desktop);
    QFETCH(bool, everyCopy);
    const QString note = tivXWaylandNote(desktop);
    QVERIFY2(note.contains(QStringLiteral("XWayland clipboard")), qPrintable(note));
    QCOMPARE(note.contains(QStringLiteral("GNOME hands every copy")), everyCopy);
    QCOMPARE(note.contains(QStringLiteral("only while an X11 window has the focus")), !everyCopy);
}

QTEST_MAIN(TestTivPlatformLog)
#include "tst_tivplatformlog.moc"

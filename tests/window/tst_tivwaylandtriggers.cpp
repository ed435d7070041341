// SPDX-License-Identifier: GPL-3.0-or-later
// The window on a Wayland session: the settings page's line under the key-combination pop-up,
// in each language, and what a desktop shortcut (from the portal) does.
#include "windowtest_helper.h"

#include "controls/tivtextcanvas.h"
#include "strings/tivstrings.h"
#include "window/tivlabel.h"
#include "window/tivpagepanel.h"
#include "window/tivwaylandtriggers.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMimeData>
#include <QTest>

using namespace Qt::StringLiterals;

class TestTivWaylandTriggers : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // No portal answers on the test's bus (if it has one): the line names the command.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tiv-no-bus");
        store.Prepare();
    }
    void cleanup() {
        main.reset();
        TivStrings::RemoveTranslators();
        qputenv("WAYLAND_DISPLAY", "");
    }

    void settingsLine_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("wayland");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("shortcuts");
        QTest::newRow("X11 session: no line") << u"fr"_s << false << QString() << QString();
        QTest::newRow("French") << u"fr"_s << true
                                << u"Wayland : ces touches, programmes X11 seuls ; partout : "
                                   "raccourci « tiv-purlex --convert »"_s
                                << u"Wayland : ces touches, programmes X11 seuls ; partout : les "
                                   "raccourcis du bureau"_s;
        QTest::newRow("English") << u"en"_s << true
                                 << u"Wayland: these keys in X11 programs only; everywhere: a "
                                    "shortcut running tiv-purlex --convert"_s
                                 << u"Wayland: these keys in X11 programs only; everywhere: the "
                                    "desktop shortcuts"_s;
        QTest::newRow("German") << u"de"_s << true
                                << u"Wayland: diese Tasten nur in X11-Programmen; überall: "
                                   "Tastenkürzel mit tiv-purlex --convert"_s
                                << u"Wayland: diese Tasten nur in X11-Programmen; überall: die "
                                   "Tastenkürzel des Desktops"_s;
    }

    void settingsLine() {
        QFETCH(QString, language);
        QFETCH(bool, wayland);
        QFETCH(QString, command);
        QFETCH(QString, shortcuts);
        if (language != u"fr"_s)
            QVERIFY(TivStrings::InstallLanguage(language));
        qputenv("WAYLAND_DISPLAY", wayland ? "tiv-no-such-compositor" : "");
        main = WindowTestStore::OpenWindow();
        ui().pages->setValue(TivPage::Settings);

        auto *line = main->findChild<TivLabel *>(u"LabelWaylandTrigger"_s);
        if (!wayland) {
            QVERIFY(!line);
            return;
        }
        QVERIFY(line);
        QCOMPARE(line->text(), command);
        QCOMPARE(TivWaylandTriggers::settingsLine(false), command);
        QCOMPARE(TivWaylandTriggers::settingsLine(true), shortcuts);
        // Under the pop-up, on the settings page, and whole: no text cut off, in either form.
        QCOMPARE(line->parentWidget(), ui().settingsPage->keysPopup()->parentWidget());
        QVERIFY(line->geometry().top() >= ui().settingsPage->keysPopup()->geometry().bottom());
        for (const QString &text : {command, shortcuts}) {
            QVERIFY2(line->fontMetrics().horizontalAdvance(text) <= line->width(),
                     qPrintable(text));
        }
    }

    // "Convert the clipboard" does what tiv-purlex --convert does: the clipboard converted at
    // once, the result shown.
    void convertShortcutConvertsAndShows() {
        main = WindowTestStore::OpenWindow();
        auto *data = new QMimeData;
        data->setHtml(u"<b>bold</b> text"_s);
        QGuiApplication::clipboard()->setMimeData(data);
        ui().pages->setValue(TivPage::Information);

        press(u"convert"_s);
        QCOMPARE(ui().textPage->canvas()->Value(), u"bold text"_s);
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->formats(), QStringList{u"text/plain"_s});
        QCOMPARE(ui().pages->Value(), TivPage::Text);
        QCOMPARE(ui().fadeClock->Mode(), TivTimerMode::Repeating);
        QVERIFY(main->panel().showingByRequest());
    }

    // "Predefined texts" shows the button page, in front, fading in; the clipboard is left alone.
    void textsShortcutShowsTheButtonPage() {
        main = WindowTestStore::OpenWindow();
        QGuiApplication::clipboard()->setText(u"untouched"_s);
        ui().pages->setValue(TivPage::Text);
        press(u"texts"_s);
        QCOMPARE(ui().pages->Value(), TivPage::Buttons);
        QCOMPARE(ui().fadeClock->Mode(), TivTimerMode::Repeating);
        QVERIFY(main->isVisible());
        QCOMPARE(QGuiApplication::clipboard()->text(), u"untouched"_s);
        // An id that is not ours does nothing.
        ui().pages->setValue(TivPage::Text);
        press(u"other"_s);
        QCOMPARE(ui().pages->Value(), TivPage::Text);
    }

private:
    // A press of the desktop shortcut `id`, as the portal reports it.
    void press(const QString &id) {
        if (const std::optional<TivCommandLine::Action> action = TivWaylandTriggers::action(id))
            main->RunRequest(*action);
    }

    WindowTestStore store;
    std::unique_ptr<Main> main;
    // The window's insides that the checks below reach.
    WindowParts ui() const { return WindowParts(*main); }
};

QTEST_MAIN(TestTivWaylandTriggers)
#include "tst_tivwaylandtriggers.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "conversion/tivkeywatcher.h"

#include <QTest>

#include <optional>
#include <utility>

// Each case is a script of ticks. A tick reads
//     inputs > expected
// and is run once, or N times when an input is xN, each time expecting the same calls.
//
// Inputs (persist until changed, except `fading`, `nested`, `keys` and `typed`):
//   keys:LETTERS  modifiers down during this tick: o option, s shift, m command, c control
//   taps:on/off   whether the host sees ordinary key presses (off: the combination alone counts)
//   typed         an ordinary (non-modifier) key is pressed before the line's first tick; each
//                 `typed` is one press, taken in order with `held`
//   held          the modifiers of the following ticks began to be held here, after the presses
//                 so far (without it the host does not know when they went down)
//   clip:TEXT     the clipboard's text from now on ("clip:" is a clipboard without text)
//   page:N        the page shown from now on
//   auto:on/off   the automatic-conversion switch
//   active:1/0    whether the program is the active one
//   upper:on/off  whether a conversion writes the text in upper case (it writes it unchanged)
//   fading        the panel's fade is still running during this tick (otherwise it has stopped)
//   nested        the 200 ms of event processing runs the keyboard timer once more
// Expected, in call order:
//   read convert activate page4 actived fade nudge hide events200
//   =stsN =countN =actN   the watcher's showCycle, KeyCount, KeyActivCount after the tick
// The pages a script names by number (page:N), as the window numbers them.
enum Page : int { TextPage = 0, SettingsPage = 1, InformationPage = 3, ButtonsPage = 4 };

// Answers the watcher's readings from the script and carries out its intents as the window
// would, noting each as the call it stands for.
class ScriptHost : public TivWatcherReadings {
public:
    TivModifiers modifiers() override {
        ++modifierReads;
        return keys;
    }
    bool seesKeyPresses() override { return tapsOn; }
    quint64 keyPresses() override { return tapsOn ? presses : 0; }
    quint64 keyPressesBeforeModifiers() override { return tapsOn ? beforeModifiers : 0; }
    QString clipboardText() override {
        calls << QStringLiteral("read");
        return clip;
    }

    void tick() {
        TivKeyWatcher::Situation situation;
        situation.automatic = autoOn;
        situation.settingsShown = currentPage == SettingsPage;
        situation.buttonsShown = currentPage == ButtonsPage;
        situation.keys = selection;
        situation.fading = fading;
        watcher->tick(situation, *this, [this](TivWatcherIntent intent) { act(intent); });
    }

    void act(TivWatcherIntent intent) {
        switch (intent) {
        case TivWatcherIntent::Convert: {
            calls << QStringLiteral("convert");
            std::optional<QString> converted;
            if (!clip.isEmpty()) {
                if (upper)
                    clip = clip.toUpper();
                converted = clip;
                currentPage = TextPage;
            }
            watcher->converted(converted);
            break;
        }
        case TivWatcherIntent::BringToFront:
            calls << QStringLiteral("activate");
            break;
        case TivWatcherIntent::ShowButtons:
            // The window shows the page, and counts as raised by the program when another one
            // was active.
            currentPage = ButtonsPage;
            calls << QStringLiteral("page%1").arg(int(ButtonsPage));
            if (!active)
                calls << QStringLiteral("actived");
            break;
        case TivWatcherIntent::ShowCycleStarted:
            calls << QStringLiteral("fade");
            break;
        case TivWatcherIntent::Redraw:
            calls << QStringLiteral("nudge");
            break;
        case TivWatcherIntent::ShowCycleEnded:
            calls << QStringLiteral("hide");
            break;
        case TivWatcherIntent::Settle:
            calls << QStringLiteral("events%1").arg(TivKeyWatcher::SettleMs);
            // The timer fires while events run.
            if (nestedTick)
                tick();
            break;
        }
    }

    TivKeyWatcher *watcher = nullptr;
    bool autoOn = false;
    int currentPage = InformationPage;
    TivKeyCombination selection = TivKeyCombination::ControlShift;
    TivModifiers keys;
    bool tapsOn = false;
    quint64 presses = 0;
    quint64 beforeModifiers = 0;
    QString clip;
    bool upper = false;
    bool active = false;
    bool fading = false;
    bool nestedTick = false;
    int modifierReads = 0;
    QStringList calls;
};

class TestTivKeyWatcher : public QObject {
    Q_OBJECT
private slots:
    void ticks_data();
    void ticks();
    void combinations_data();
    void combinations();
};

void TestTivKeyWatcher::ticks_data() {
    QTest::addColumn<int>("selection");
    QTest::addColumn<QStringList>("script");

    // 15 quiet ticks after start make the next press a single one.
    const QString settle = QStringLiteral("x15 >");
    const QString convert = QStringLiteral("keys:cs > convert fade nudge =sts1 =count0 =act1");

    QTest::newRow("option shift and command together trigger combination 0")
        << 0 << QStringList{settle, "keys:osm > convert fade nudge", "> hide"};
    QTest::newRow("option alone or shift alone do not trigger")
        << 0 << QStringList{settle, "keys:o > =count16", "keys:s >", "keys:om >", "keys:sc >"};
    QTest::newRow("other combination's keys do not trigger")
        << 1
        << QStringList{settle, "keys:os >", "keys:cs >", "keys:co >",
                       "keys:ms > convert fade nudge"};
    QTest::newRow("no selection: no combination, automatic conversion still works")
        << -1
        << QStringList{"auto:on x15 > read", "keys:osmc > read =act0",
                       "clip:Hello > read convert fade nudge", "> read hide"};
    QTest::newRow("press on the 15th quiet tick after start is a second press")
        << 2 << QStringList{"x14 > =count14", "keys:cs > activate page4 actived fade nudge =sts1"};
    QTest::newRow("press after 15 quiet ticks converts") << 2 << QStringList{settle, convert};
    QTest::newRow("second press while the program is active")
        << 2 << QStringList{"active:1 keys:cs > activate page4 fade nudge"};
    QTest::newRow("quiet ticks are counted up to 20")
        << 2 << QStringList{"x40 > =count20", convert, "> hide =sts0 =count1 =act0"};
    QTest::newRow("automatic conversion at launch converts the text already there")
        << 2 << QStringList{"auto:on clip:Hello > read convert fade nudge =count1"};
    QTest::newRow("two copies within a second both convert")
        << 2
        << QStringList{"auto:on x15 > read", "clip:One > read convert fade nudge", "> read hide",
                       "x13 > read", "clip:Two > read convert fade nudge"};
    QTest::newRow("two copies more than a second apart both convert")
        << 2
        << QStringList{"auto:on x15 > read", "clip:One > read convert fade nudge", "> read hide",
                       "x14 > read", "clip:Two > read convert fade nudge"};
    QTest::newRow("copying the same text again triggers nothing")
        << 2 << QStringList{"auto:on x15 > read", "clip:One > read convert fade nudge",
                            "> read hide",        "x20 > read",
                            "clip:One > read",    "> read =sts0 =count20"};
    QTest::newRow("a clipboard that loses its text is a change")
        << 2
        << QStringList{"auto:on x15 > read", "clip:One > read convert fade nudge", "> read hide",
                       "x20 > read", "clip: > read convert fade nudge"};
    QTest::newRow("second press while the button page is shown converts")
        << 2 << QStringList{"page:4 clip:Text keys:cs > convert fade nudge"};
    QTest::newRow("second press during the fade is ignored")
        << 2
        << QStringList{settle,
                       convert,
                       "fading >",
                       "fading keys:cs > =act1",
                       "fading >",
                       "> hide =sts0",
                       "keys:cs > activate page4 actived fade nudge"};
    QTest::newRow("holding the keys activates once, on the 26th tick")
        << 2
        << QStringList{settle,
                       convert,
                       "x24 keys:cs >",
                       "keys:cs > activate events200 =act26",
                       "x10 keys:cs > =act36",
                       "> hide =act0"};
    QTest::newRow("a copy and the keys on one tick convert once; each later copy converts")
        << 2
        << QStringList{"auto:on x15 > read", "clip:A keys:cs > read convert fade nudge",
                       "clip:B keys:cs > read convert nudge =act2", "> read hide"};
    QTest::newRow("switch turned on on the settings page waits for another page")
        << 2
        << QStringList{"page:1 x15 >", "auto:on clip:Hello x5 >",
                       "page:0 > read convert fade nudge"};
    QTest::newRow("the last text seen before the switch went off still counts")
        << 2
        << QStringList{"auto:on x15 > read",
                       "clip:A > read convert fade nudge",
                       "auto:off > hide",
                       "x20 >",
                       "page:1 auto:on >",
                       "page:3 > read",
                       "clip:B > read convert fade nudge"};
    QTest::newRow("press without text on the clipboard still starts a show cycle")
        << 2 << QStringList{"clip: x15 >", "keys:cs > convert fade nudge =sts1", "> hide =sts0"};
    QTest::newRow("tick during the event processing is ignored")
        << 2
        << QStringList{
               "auto:on x15 > read", "keys:cs > read convert fade nudge", "x24 keys:cs > read",
               "nested keys:cs > read activate events200 =act26 =sts1", "keys:cs > read =act27"};

    // Where ordinary key presses are seen, a press of the combination is a tap.
    const QString tapSettle = QStringLiteral("taps:on x15 >");
    QTest::newRow("tap: a shortcut with the combination is no press")
        << 2 << QStringList{tapSettle,         "keys:c >",  "keys:cs >",
                            "typed keys:cs >", "keys:cs >", "keys:c > =sts0 =act0",
                            "> =count20"};
    QTest::newRow("tap: a key pressed as the combination goes down spoils the press")
        << 2 << QStringList{tapSettle, "typed keys:cs >", "> =sts0"};
    QTest::newRow("tap: a key released before the combination's release still spoils it")
        << 0
        << QStringList{tapSettle, "keys:os x3 >", "typed keys:os >", "x4 keys:os >", "> =sts0"};
    QTest::newRow("tap: the combination alone is a press at its release")
        << 2
        << QStringList{tapSettle, "keys:c >", "keys:cs x3 > =sts0 =act0 =count19",
                       "keys:c > convert fade nudge =sts1 =count0 =act1", "> hide =sts0 =act0"};
    QTest::newRow("tap: keys typed while no tick ran, then both keys at once: a press")
        << 2 << QStringList{tapSettle, "typed typed held keys:cs >", "> convert fade nudge"};
    QTest::newRow("tap: a key after both went down at once spoils the press")
        << 2 << QStringList{tapSettle, "typed held typed keys:cs >", "> =sts0"};
    QTest::newRow("tap: Shift held for capitals, then Control: a press")
        << 2 << QStringList{tapSettle,        "held keys:s >", "typed keys:s >",
                            "typed keys:s >", "keys:cs >",     "> convert fade nudge"};
    QTest::newRow("tap: keys typed before the combination do not matter")
        << 2
        << QStringList{tapSettle, "typed >", "typed keys:c >", "keys:cs >", "> convert fade nudge"};
    QTest::newRow("tap: a shortcut after a tap does not spoil the next tap")
        << 2 << QStringList{tapSettle, "typed keys:cs >", ">",
                            "x15 >",   "keys:cs >",       "> convert fade nudge"};
    QTest::newRow("tap: extra modifiers neither prevent nor make a press")
        << 2 << QStringList{tapSettle, "keys:cso x2 >", "> convert fade nudge",
                            "> hide",  "x20 >",         "keys:osm >",
                            "> =sts0", "keys:csm >",    "keys:c > convert fade nudge"};
    QTest::newRow("tap: held 26 ticks converts and activates, the release adds nothing")
        << 2
        << QStringList{tapSettle,
                       "x25 keys:cs > =act0",
                       "keys:cs > convert fade nudge activate events200 =sts1 =act26 =count0",
                       "x5 keys:cs > =act31",
                       "> hide =sts0 =act0",
                       "x20 > =count20"};
    QTest::newRow("tap: a hold spoiled by a key does nothing")
        << 2
        << QStringList{tapSettle, "x3 keys:cs >", "typed keys:cs >", "x30 keys:cs > =act0",
                       "> =sts0 =count20"};
    QTest::newRow("tap: two taps within 14 quiet ticks show the button page")
        << 2
        << QStringList{tapSettle,
                       "keys:cs >",
                       "> convert fade nudge",
                       "> hide",
                       "x12 > =count13",
                       "keys:cs > =count14",
                       "> activate page4 actived fade nudge =count0"};
    QTest::newRow("tap: a tap after 15 quiet ticks converts again")
        << 2 << QStringList{tapSettle, "keys:cs >",          "> convert fade nudge", "> hide",
                            "x13 >",   "keys:cs > =count15", "> convert fade nudge"};
    QTest::newRow("tap: the hold of the second tap counts as quiet ticks")
        << 2
        << QStringList{tapSettle,
                       "keys:cs >",
                       "> convert fade nudge",
                       "> hide",
                       "x10 >",
                       "x5 keys:cs > =count16",
                       "> convert fade nudge"};
    QTest::newRow("tap: no selection, no press")
        << -1 << QStringList{tapSettle, "keys:osmc x2 >", "> =sts0"};

    // A copy seen by the automatic conversion always converts and is never a press.
    QTest::newRow("copy: two copies 0.6 s apart convert both, no button page")
        << 2
        << QStringList{"taps:on auto:on x15 > read",
                       "clip:One > read convert fade nudge",
                       "> read hide",
                       "x6 > read",
                       "clip:Two > read convert fade nudge",
                       "> read hide"};
    QTest::newRow("copy: a copy during the fade-in converts; the cycle ends after the fade")
        << 2
        << QStringList{"auto:on x15 > read", "clip:One > read convert fade nudge",
                       "fading clip:Two > read convert nudge =sts1", "fading > read",
                       "> read hide =sts0"};
    QTest::newRow("copy: a tap soon after a copy is a single press")
        << 2
        << QStringList{"taps:on auto:on x15 > read",
                       "clip:One > read convert fade nudge",
                       "> read hide",
                       "x3 > read",
                       "keys:cs > read",
                       "> read convert fade nudge"};
    QTest::newRow("copy: a copy soon after a tap converts")
        << 2
        << QStringList{"taps:on auto:on x15 > read",
                       "keys:cs > read",
                       "> read convert fade nudge",
                       "> read hide",
                       "x3 > read",
                       "clip:One > read convert fade nudge"};
    QTest::newRow("copy: the text a copy was converted to is no new copy")
        << 2
        << QStringList{"upper:on auto:on x15 > read", "clip:one > read convert fade nudge",
                       "> read hide", "x20 > read", "clip:one > read convert fade nudge"};
    QTest::newRow("copy: the text a tap converted to is no copy")
        << 2
        << QStringList{"taps:on upper:on auto:on x15 > read", "page:1 clip:one keys:cs >",
                       "> convert fade nudge", "> read hide", "x20 > read"};
    QTest::newRow("copy: with the switch off, a conversion leaves the last text seen alone")
        << 2
        << QStringList{"upper:on clip:one x15 >", "keys:cs > convert fade nudge", "> hide",
                       "auto:on > read convert fade nudge"};
    QTest::newRow("copy: a copy on the button page converts and leaves it")
        << 2
        << QStringList{"auto:on page:4 x15 > read", "clip:One > read convert fade nudge",
                       "> read hide"};
}

void TestTivKeyWatcher::ticks() {
    QFETCH(int, selection);
    QFETCH(QStringList, script);

    ScriptHost host;
    TivKeyWatcher watcher;
    host.watcher = &watcher;
    host.selection = static_cast<TivKeyCombination>(selection);

    int tickNumber = 0;
    for (const QString &line : script) {
        const qsizetype arrow = line.indexOf(u'>');
        QVERIFY2(arrow >= 0, qPrintable(line));
        QStringList inputs = line.left(arrow).split(u' ', Qt::SkipEmptyParts);
        const QStringList expected = line.mid(arrow + 1).split(u' ', Qt::SkipEmptyParts);

        int repeat = 1;
        host.keys = TivModifiers();
        bool fading = false;
        host.nestedTick = false;
        for (const QString &input : inputs) {
            bool isCount = false;
            const int count = input.startsWith(u'x') ? input.mid(1).toInt(&isCount) : 0;
            if (isCount && count > 0) {
                repeat = count;
            } else if (input.startsWith(u"keys:")) {
                const QString k = input.mid(5);
                host.keys.option = k.contains(u'o');
                host.keys.shift = k.contains(u's');
                host.keys.command = k.contains(u'm');
                host.keys.control = k.contains(u'c');
            } else if (input.startsWith(u"clip:")) {
                host.clip = input.mid(5);
            } else if (input.startsWith(u"page:")) {
                host.currentPage = input.mid(5).toInt();
            } else if (input.startsWith(u"auto:")) {
                host.autoOn = input == u"auto:on";
            } else if (input.startsWith(u"upper:")) {
                host.upper = input == u"upper:on";
            } else if (input.startsWith(u"active:")) {
                host.active = input == u"active:1";
            } else if (input.startsWith(u"taps:")) {
                host.tapsOn = input == u"taps:on";
            } else if (input == u"typed") {
                ++host.presses;
            } else if (input == u"held") {
                host.beforeModifiers = host.presses;
            } else if (input == u"fading") {
                fading = true;
            } else if (input == u"nested") {
                host.nestedTick = true;
            } else {
                QFAIL(qPrintable(QStringLiteral("unknown input %1").arg(input)));
            }
        }

        QStringList expectedCalls;
        for (const QString &e : expected) {
            if (!e.startsWith(u'='))
                expectedCalls << e;
        }

        for (int r = 0; r < repeat; ++r) {
            ++tickNumber;
            // The fade of a show cycle has stopped by the next tick unless the script says not.
            host.fading = fading;
            host.calls.clear();
            host.modifierReads = 0;
            host.tick();
            const QString where = QStringLiteral("tick %1: %2").arg(tickNumber).arg(line);
            QVERIFY2(host.calls == expectedCalls,
                     qPrintable(where + QStringLiteral(" -> got: ") + host.calls.join(u' ')));
            QVERIFY2(host.modifierReads == 1, qPrintable(where + QStringLiteral(" reads keys ") +
                                                         QString::number(host.modifierReads)));
        }

        for (const QString &e : expected) {
            if (!e.startsWith(u'='))
                continue;
            const QString where = QStringLiteral("tick %1: %2 (%3)").arg(tickNumber).arg(line, e);
            if (e.startsWith(u"=sts"))
                QVERIFY2(watcher.showCycle == (e.mid(4).toInt() != 0), qPrintable(where));
            else if (e.startsWith(u"=count"))
                QVERIFY2(watcher.KeyCount == e.mid(6).toLongLong(), qPrintable(where));
            else if (e.startsWith(u"=act"))
                QVERIFY2(watcher.KeyActivCount == e.mid(4).toLongLong(), qPrintable(where));
            else
                QFAIL(qPrintable(QStringLiteral("unknown check %1").arg(e)));
        }
    }
}

void TestTivKeyWatcher::combinations_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("down");

    QTest::newRow("0 option shift") << 0 << "os" << true;
    QTest::newRow("0 all four") << 0 << "osmc" << true;
    QTest::newRow("0 option control") << 0 << "oc" << false;
    QTest::newRow("1 command shift") << 1 << "ms" << true;
    QTest::newRow("1 command alone") << 1 << "m" << false;
    QTest::newRow("2 control shift") << 2 << "cs" << true;
    QTest::newRow("2 control option") << 2 << "co" << false;
    QTest::newRow("3 control option") << 3 << "co" << true;
    QTest::newRow("3 control shift") << 3 << "cs" << false;
    QTest::newRow("none selected") << -1 << "osmc" << false;
    QTest::newRow("out of range") << 4 << "osmc" << false;
}

void TestTivKeyWatcher::combinations() {
    QFETCH(int, index);
    QFETCH(QString, keys);
    QFETCH(bool, down);
    TivModifiers m;
    m.option = keys.contains(u'o');
    m.shift = keys.contains(u's');
    m.command = keys.contains(u'm');
    m.control = keys.contains(u'c');
    QCOMPARE(TivKeyWatcher::combinationDown(static_cast<TivKeyCombination>(index), m), down);
}

QTEST_GUILESS_MAIN(TestTivKeyWatcher)
#include "tst_tivkeywatcher.moc"

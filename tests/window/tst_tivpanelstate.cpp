// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/tivpanelstate.h"

#include <QTest>

#include <map>

using Input = TivPanelState::Input;
using Life = TivPanelState::Life;

// Each case is a script of steps, run on a state as the window creates it (400 high, opaque,
// not active, the deactivation wait armed). A step reads
//     inputs > expected
// Inputs, in order; NAMExN repeats one N times, NAME* repeats it while its clock runs:
//   open activated deactivated timeout cycle+ cycle- request front escape hold+ hold- fade
//   height countdown   (the clock ticks are fade, height, countdown)
//   animate:H  resize:H  display:MS
// Expected, after the step:
//   hidden fadingin shown countdown fadingout held   the panel's life
//   alpha:A h:H target:H active:0/1 raised:0/1 request:0/1 cycle:0/1 starts:N display:MS
//   clocks:LETTERS   the clocks that run: f fade, h height, c countdown, d deactivation wait;
//                    "clocks:-" none
//   fx:LIST          exactly what the last input asked the window to do (comma-separated:
//                    opacity height pages activity relayout desktops; "fx:-" nothing)
class TestTivPanelState : public QObject {
    Q_OBJECT

    static bool parseInput(const QString &token, Input &input) {
        static const std::map<QString, Input::Kind> plain{
            {"open", Input::Open},
            {"activated", Input::Activated},
            {"deactivated", Input::Deactivated},
            {"timeout", Input::DeactivationTimeout},
            {"cycle+", Input::ShowCycleStarted},
            {"cycle-", Input::ShowCycleEnded},
            {"request", Input::ShowRequest},
            {"front", Input::CalledToFront},
            {"escape", Input::Escape},
            {"hold+", Input::HoldStarted},
            {"hold-", Input::HoldEnded},
            {"fade", Input::FadeTick},
            {"height", Input::HeightTick},
            {"countdown", Input::CountdownElapsed},
        };
        static const std::map<QString, Input::Kind> valued{
            {"animate", Input::AnimateHeight},
            {"resize", Input::SetHeight},
            {"display", Input::SetDisplayTime},
        };
        const qsizetype colon = token.indexOf(u':');
        if (colon >= 0) {
            const auto it = valued.find(token.left(colon));
            if (it == valued.end())
                return false;
            input = {it->second, token.mid(colon + 1).toInt()};
            return true;
        }
        const auto it = plain.find(token);
        if (it == plain.end())
            return false;
        input = {it->second};
        return true;
    }

    static QString effectsText(const TivPanelState::Effects &fx) {
        QStringList names;
        if (fx.opacity)
            names << "opacity";
        if (fx.height)
            names << "height";
        if (fx.pages)
            names << "pages";
        if (fx.activity)
            names << "activity";
        if (fx.relayout)
            names << "relayout";
        if (fx.onAllDesktops)
            names << "desktops";
        return names.isEmpty() ? QStringLiteral("-") : names.join(u',');
    }

    static QString clocksText(const TivPanelState &state) {
        QString running;
        if (state.fading())
            running += u'f';
        if (state.heightAnimating())
            running += u'h';
        if (state.countingDown())
            running += u'c';
        if (state.deactivationArmed())
            running += u'd';
        return running.isEmpty() ? QStringLiteral("-") : running;
    }

    static bool clockRuns(const TivPanelState &state, Input::Kind kind) {
        switch (kind) {
        case Input::FadeTick:
            return state.fading();
        case Input::HeightTick:
            return state.heightAnimating();
        case Input::CountdownElapsed:
            return state.countingDown();
        default:
            return false;
        }
    }

private slots:
    void script_data();
    void script();
};

void TestTivPanelState::script_data() {
    QTest::addColumn<QStringList>("script");

    // At open: opaque, active, raised by the program; the activation fades in (and
    // stops at once, being there already).
    QTest::newRow("open") << QStringList{
        "> shown alpha:1 h:400 active:0 clocks:d",
        "open > fadingin alpha:1 h:400 active:1 raised:1 clocks:fd "
        "fx:opacity,activity,relayout",
        "fade > shown alpha:1 clocks:d fx:opacity,desktops"};

    // Leaving the panel: at once when the program raised it, after the display time otherwise.
    QTest::newRow("deactivation, raised by the program: fade out now")
        << QStringList{"open fade*",
                       "deactivated > fadingout active:0 raised:0 clocks:fd "
                       "fx:activity",
                       "fadex10 > fadingout", "fade > hidden alpha:0 clocks:d fx:opacity"};
    QTest::newRow("deactivation after a single press: display countdown")
        << QStringList{"open fade* deactivated fade* activated fade* > shown active:1 raised:0 "
                       "clocks:-",
                       "deactivated > countdown active:0 starts:1 clocks:c fx:activity",
                       "countdown > fadingout clocks:f fx:-", "fade* > hidden alpha:0"};
    QTest::newRow("activation fades in and stops the deactivation wait")
        << QStringList{"open fade* deactivated fade* > hidden",
                       "activated > fadingin active:1 clocks:f fx:activity,relayout",
                       "fadex4 > fadingin", "fade > shown alpha:1 fx:opacity,desktops"};

    // Never made active since it was created: the wait ends in a deactivation.
    QTest::newRow("deactivation wait, raised at open")
        << QStringList{"open fade*", "timeout > fadingout active:0 clocks:f fx:activity",
                       "fadex10 > alpha:0", "fade > hidden clocks:-"};

    // A dialog of the panel's own: leaving is ignored meanwhile, colour and opacity stay.
    QTest::newRow("held: deactivation ignored")
        << QStringList{"open fade* hold+ > held",
                       "deactivated > held active:1 alpha:1 clocks:d fx:-",
                       "timeout > held active:1 clocks:- fx:-",
                       "escape > held active:1 fx:-",
                       "hold- > shown",
                       "deactivated > fadingout active:0"};

    // The countdown ends while the panel is active: the fade goes up and stops at once.
    QTest::newRow("countdown over an active panel does not hide it") << QStringList{
        "open fade*", "countdown > fadingin clocks:fd", "fade > shown alpha:1 fx:opacity,desktops"};
    QTest::newRow("countdown restarts wait the full time again")
        << QStringList{"open fade* deactivated fade* activated fade* deactivated > starts:1",
                       "activated fade* deactivated > countdown starts:2 clocks:c"};

    // The key watcher's show cycle: in, held while the keys are down, countdown, out.
    QTest::newRow("show cycle from hidden")
        << QStringList{"open fade* timeout fade* > hidden",
                       "cycle+ > fadingin cycle:1 clocks:f fx:-",
                       "fade > alpha:0.2 fx:opacity",
                       "fadex3 > fadingin alpha:0.8",
                       "fade > shown alpha:1 fx:opacity,desktops",
                       "cycle- > countdown cycle:0 starts:1 clocks:c",
                       "countdown > fadingout",
                       "fadex10 > fadingout",
                       "fade > hidden alpha:0"};
    QTest::newRow("a fade reverses midway when the show cycle comes back")
        << QStringList{"open fade* timeout fade* cycle+ fade* cycle- countdown fadex3 > alpha:0.7",
                       "cycle+ > fadingin", "fade > alpha:0.9", "fade > shown alpha:1"};
    QTest::newRow("button page by the keys while another program is active") << QStringList{
        "open fade* timeout fade* front > raised:1", "cycle+ fade* activated > active:1 raised:1",
        "cycle- deactivated > fadingout raised:0"};
    QTest::newRow("called to front while active is no raise")
        << QStringList{"open fade* deactivated fade* activated fade* front > raised:0"};

    // A request from outside: fades in without keys or activity, then counts down.
    QTest::newRow("show request from hidden")
        << QStringList{"open fade* timeout fade* > hidden",
                       "request > fadingin request:1 clocks:f fx:relayout",
                       "fadex4 > request:1 alpha:0.8",
                       "fade > countdown alpha:1 request:0 starts:1 clocks:c "
                       "fx:opacity,desktops",
                       "countdown > fadingout",
                       "fade* > hidden alpha:0"};
    QTest::newRow("front request, then the user leaves: out at once")
        << QStringList{"open fade* timeout fade* front request fade* activated",
                       "cycle- deactivated > fadingout raised:0"};

    // Escape on the active panel: out at once, also with a request still fading it in.
    QTest::newRow("escape") << QStringList{
        "open fade* deactivated fade* activated fade* > raised:0",
        "escape > fadingout active:0 raised:0 clocks:f fx:activity", "fade* > hidden"};
    QTest::newRow("escape during a request's fade-in") << QStringList{
        "open fade* request > request:1", "escape > fadingout request:0", "fade* > hidden"};

    // The height animation: 20 at a time, the pages hidden until it ends exactly on target.
    QTest::newRow("height 200 to 400 in 11 steps")
        << QStringList{"open fade* resize:200", "animate:400 > h:200 target:400 clocks:hd fx:pages",
                       "heightx10 > h:400 clocks:hd fx:height",
                       "height > h:400 clocks:d "
                       "fx:height,pages"};
    QTest::newRow("height 400 to 200 in 11 steps")
        << QStringList{"open fade* > h:400 fx:opacity,desktops", "animate:200 heightx10 > h:200",
                       "height > h:200 clocks:d fx:height,pages"};
    QTest::newRow("height to where it is already: one step") << QStringList{
        "open fade* resize:200 > h:200 fx:height", "animate:200 height > h:200 clocks:d"};
    QTest::newRow("height not a multiple of 20 away") << QStringList{
        "open fade* resize:200 animate:250 heightx2 > h:240 clocks:hd", "height > h:250 clocks:d"};
    QTest::newRow("height and fade run at the same time")
        << QStringList{"resize:200 open fade* timeout fade* cycle+ animate:400 > clocks:fh",
                       "fade height > alpha:0.2 h:220", "fade* height* > shown h:400 clocks:-"};

    QTest::newRow("display time") << QStringList{"> display:500", "display:1250 > display:1250"};
}

void TestTivPanelState::script() {
    QFETCH(QStringList, script);
    TivPanelState state(400);
    TivPanelState::Effects last;

    static const std::map<QString, Life> lives{
        {"hidden", Life::Hidden},          {"fadingin", Life::FadingIn},   {"shown", Life::Shown},
        {"countdown", Life::CountingDown}, {"fadingout", Life::FadingOut}, {"held", Life::Held}};

    int stepNumber = 0;
    for (const QString &step : script) {
        ++stepNumber;
        const qsizetype arrow = step.indexOf(u'>');
        const QStringList inputs =
            (arrow >= 0 ? step.left(arrow) : step).split(u' ', Qt::SkipEmptyParts);
        const QStringList expected =
            arrow >= 0 ? step.mid(arrow + 1).split(u' ', Qt::SkipEmptyParts) : QStringList();
        const QString where = QStringLiteral("step %1: %2").arg(stepNumber).arg(step);

        for (QString token : inputs) {
            int repeat = 1;
            bool whileRunning = false;
            if (token.endsWith(u'*')) {
                whileRunning = true;
                token.chop(1);
            } else if (const qsizetype x = token.lastIndexOf(u'x'); x > 0) {
                bool ok = false;
                const int n = token.mid(x + 1).toInt(&ok);
                if (ok) {
                    repeat = n;
                    token.truncate(x);
                }
            }
            Input input{Input::Open};
            QVERIFY2(parseInput(token, input), qPrintable(where + " unknown input " + token));
            if (whileRunning) {
                for (int i = 0; i < 50 && clockRuns(state, input.kind); ++i)
                    last = state.handle(input);
                QVERIFY2(!clockRuns(state, input.kind), qPrintable(where + " never ends"));
            } else {
                for (int i = 0; i < repeat; ++i)
                    last = state.handle(input);
            }
        }

        for (const QString &e : expected) {
            const QString check = where + " (" + e + ")";
            const qsizetype colon = e.indexOf(u':');
            if (colon < 0) {
                const auto it = lives.find(e);
                QVERIFY2(it != lives.end(), qPrintable(check + " unknown"));
                QVERIFY2(state.life() == it->second,
                         qPrintable(check + " got " + QString::number(int(state.life()))));
                continue;
            }
            const QString name = e.left(colon);
            const QString value = e.mid(colon + 1);
            if (name == u"alpha")
                QVERIFY2(qAbs(state.opacity() - value.toDouble()) < 1e-9,
                         qPrintable(check + " got " + QString::number(state.opacity())));
            else if (name == u"h")
                QVERIFY2(state.height() == value.toInt(),
                         qPrintable(check + " got " + QString::number(state.height())));
            else if (name == u"target")
                QVERIFY2(state.heightTarget() == value.toInt(), qPrintable(check));
            else if (name == u"active")
                QVERIFY2(state.active() == (value == u"1"), qPrintable(check));
            else if (name == u"raised")
                QVERIFY2(state.raisedByProgram() == (value == u"1"), qPrintable(check));
            else if (name == u"request")
                QVERIFY2(state.showingByRequest() == (value == u"1"), qPrintable(check));
            else if (name == u"cycle")
                QVERIFY2(state.showCycle() == (value == u"1"), qPrintable(check));
            else if (name == u"starts")
                QVERIFY2(state.countdownStarts() == value.toULongLong(),
                         qPrintable(check + " got " + QString::number(state.countdownStarts())));
            else if (name == u"display")
                QVERIFY2(state.displayTimeMs() == value.toInt(), qPrintable(check));
            else if (name == u"clocks")
                QVERIFY2(clocksText(state) == value,
                         qPrintable(check + " got " + clocksText(state)));
            else if (name == u"fx")
                QVERIFY2(effectsText(last) == value,
                         qPrintable(check + " got " + effectsText(last)));
            else
                QFAIL(qPrintable(check + " unknown check"));
        }
    }
}

QTEST_GUILESS_MAIN(TestTivPanelState)
#include "tst_tivpanelstate.moc"

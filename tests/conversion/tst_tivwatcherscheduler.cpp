// SPDX-License-Identifier: GPL-3.0-or-later
#include "conversion/tivkeywatcher.h"
#include "conversion/tivwatcherscheduler.h"

#include <QTest>

#include <algorithm>
#include <climits>
#include <optional>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int Period = TivWatcherScheduler::PeriodMs;
// The window's timers as the simulation models them, in ms.
constexpr int FadeInMs = 100;
constexpr int HideCountdownMs = 500;
constexpr int FadeOutMs = 200;

// The pages a script names by number (page:N), as the window numbers them.
enum Page : int { TextPage = 0, SettingsPage = 1, InformationPage = 3, ButtonsPage = 4 };

// What the user does during one 75 ms step: the state seen by the polled tick at the step's end.
// The moment a copy's text can be read, after the copy; NoAnswer: its owner never answers, and
// the read ends at its deadline with nothing.
constexpr int NoAnswer = -1;
// The read's deadline for an owner that does not answer.
constexpr int ReadDeadlineMs = 1000;

struct Step {
    TivModifiers keys;
    std::optional<QString> clip; // a new copy during this step
    int clipDelay = 0;           // its text can be read this many ms after the copy
    std::optional<bool> autoOn;
    std::optional<int> page;
};

// A script is a list of tokens, each one step unless it starts with a count "N*":
//   -           nothing down
//   cs, osm...  these modifiers down (o option, s shift, m command, c control)
//   clip:TEXT   another program copies TEXT ("clip:" copies something that is not text);
//               clip:TEXT@MS its owner answers MS ms after the copy, clip:TEXT@never not at all
//   auto:on/off the automatic-conversion switch; page:N the page shown
// Parts of one step are joined with "+": "cs+clip:A".
std::vector<Step> parseScript(const QString &script) {
    std::vector<Step> steps;
    for (const QString &token : script.split(u' ', Qt::SkipEmptyParts)) {
        int repeat = 1;
        QString body = token;
        if (const qsizetype star = token.indexOf(u'*'); star > 0) {
            repeat = token.left(star).toInt();
            body = token.mid(star + 1);
        }
        Step step;
        for (const QString &part : body.split(u'+')) {
            if (part.startsWith(u"clip:")) {
                step.clip = part.mid(5).section(u'@', 0, 0);
                const QString delay = part.section(u'@', 1);
                step.clipDelay = delay == u"never" ? NoAnswer : delay.toInt();
            } else if (part == u"auto:on" || part == u"auto:off")
                step.autoOn = part == u"auto:on";
            else if (part.startsWith(u"page:"))
                step.page = part.mid(5).toInt();
            else if (part != u"-") {
                step.keys.option = part.contains(u'o');
                step.keys.shift = part.contains(u's');
                step.keys.command = part.contains(u'm');
                step.keys.control = part.contains(u'c');
            }
        }
        for (int i = 0; i < repeat; ++i) {
            steps.push_back(step);
            // A copy happens once, at the first of repeated steps.
            step.clip.reset();
        }
    }
    return steps;
}

// The window around the watcher, in simulated time: the fade and countdown timers, the
// clipboard, the modifier keys, and the keyboard timer driven by a scheduler. The changes of
// step k happen `lead` ms before the polled tick of step k (at k * 75 ms); the platform reports
// each change of the keys or of the clipboard's owner at that moment.
//
// A copy's text may take its owner a while: until then a read goes on in the background, the
// automatic check learns nothing and a conversion waits. When the text comes (or the read's
// deadline passes without it) after somebody asked, the reader reports it at that moment, as
// the platform reports a change.
class Simulation : public TivWatcherReadings {
public:
    Simulation(bool eventDriven, int lead, std::vector<Step> steps, bool upperCase)
        : mScheduler(eventDriven), mLead(lead), mSteps(std::move(steps)), mUpperCase(upperCase) {}

    void run() {
        // The window starts its timer when it is created, at time 0.
        mTimerOn = true;
        mTimerDue = Period;
        runUntil(int(mSteps.size() + 1) * Period - 1);
    }

    QStringList decisions;
    int ticks = 0;
    TivKeyWatcher watcher;

    TivModifiers modifiers() override { return mKeys; }
    QString clipboardText() override {
        mReadAt = mClipChanges;
        mReading = !readEnded();
        if (mReading)
            return QString();
        return mClipAnswers ? mClip : QString();
    }
    bool clipboardReading() override { return mReading; }
    // The texts the conversions wrote, in order.
    QStringList written;

    // The window's side of the watcher's intents.
    void act(TivWatcherIntent intent) {
        switch (intent) {
        case TivWatcherIntent::Convert: {
            if (!readEnded()) {
                watcher.convertWaits();
                break;
            }
            if (!mClipAnswers) {
                note(u"noanswer"_s);
                watcher.converted(std::nullopt);
                break;
            }
            note(u"convert"_s);
            std::optional<QString> converted;
            if (!mClip.isEmpty()) {
                // Our own write: the platform does not report it as a change of owner.
                if (mUpperCase) {
                    mClip = mClip.toUpper();
                    ++mClipChanges;
                }
                converted = mClip;
                written << mClip;
                if (mPage != TextPage)
                    setPage(TextPage);
            }
            watcher.converted(converted);
            break;
        }
        case TivWatcherIntent::BringToFront:
            note(u"activate"_s);
            break;
        case TivWatcherIntent::ShowButtons:
            note(u"page4"_s);
            setPage(ButtonsPage);
            break;
        case TivWatcherIntent::ShowCycleStarted:
            note(u"fade"_s);
            mFadeInEnd = mNow + FadeInMs;
            break;
        case TivWatcherIntent::Redraw:
            break;
        case TivWatcherIntent::ShowCycleEnded:
            note(u"countdown"_s);
            mHideEnd = mNow + HideCountdownMs;
            break;
        case TivWatcherIntent::Settle:
            note(u"events"_s);
            runUntil(mNow + TivKeyWatcher::SettleMs);
            break;
        }
    }

private:
    // Whether the read of the copy has ended, with its text or without. Asking before that makes
    // the reader report the end when it comes.
    bool readEnded() {
        if (mNow >= mClipReadyAt)
            return true;
        mClipAsked = true;
        return false;
    }

    void setPage(int page) {
        mPage = page;
        mWakePending = true;
    }

    bool fading() const {
        return mNow < mFadeInEnd || (mNow >= mHideEnd && mNow < mHideEnd + FadeOutMs);
    }

    // Each decision with the step whose tick took it. A tick moved earlier by an event belongs
    // to the step whose changes it saw.
    void note(const QString &what) {
        decisions << u"%1 %2"_s.arg((mNow + Period - 1) / Period).arg(what);
    }

    int changeTime(std::size_t index) const { return int(index + 1) * Period - mLead; }

    void applyStep(const Step &step) {
        bool reported = false;
        if (step.keys != mKeys) {
            mKeys = step.keys;
            reported = true;
        }
        if (step.clip) {
            mClip = *step.clip;
            mClipAnswers = step.clipDelay != NoAnswer;
            mClipReadyAt = mNow + (mClipAnswers ? step.clipDelay : ReadDeadlineMs);
            // A read that was wanted is asked for again, for the new copy.
            mClipAsked = mClipAsked || watcher.waiting();
            ++mClipChanges;
            reported = true;
        }
        if (step.autoOn && *step.autoOn != mAutoOn) {
            mAutoOn = *step.autoOn;
            mWakePending = true;
        }
        if (step.page && *step.page != mPage) {
            mPage = *step.page;
            mWakePending = true;
        }
        if (reported && !mInTick && mScheduler.eventArrived())
            tick();
    }

    bool atRest() {
        TivWatcherScheduler::Rest rest;
        rest.watcherAtRest = watcher.atRest();
        rest.anyKeyDown = mKeys != TivModifiers();
        rest.timersRunning = fading() || mNow < mHideEnd;
        rest.clipboardPending =
            mAutoOn && mPage != SettingsPage && (mReadAt != mClipChanges || mReading);
        return TivWatcherScheduler::atRest(rest);
    }

    void tick() {
        mInTick = true;
        ++ticks;
        TivKeyWatcher::Situation situation;
        situation.automatic = mAutoOn;
        situation.settingsShown = mPage == SettingsPage;
        situation.buttonsShown = mPage == ButtonsPage;
        situation.keys = TivKeyCombination::ControlShift;
        situation.fading = fading();
        watcher.tick(situation, *this, [this](TivWatcherIntent intent) { act(intent); });
        mInTick = false;
        switch (mScheduler.tickDone(atRest())) {
        case TivWatcherScheduler::Timer::Keep:
            break;
        case TivWatcherScheduler::Timer::Restart:
            mTimerOn = true;
            mTimerDue = mNow + Period;
            break;
        case TivWatcherScheduler::Timer::Stop:
            mTimerOn = false;
            break;
        }
    }

    // Runs everything due up to `end`: the user's changes first, then wake-ups the window posted
    // to itself, then the keyboard timer. While a tick processes events, a tick that comes due
    // is skipped, as the window does.
    void runUntil(int end) {
        for (;;) {
            const int change = mNextStep < mSteps.size() ? changeTime(mNextStep) : INT_MAX;
            const int wake = mWakePending && !mInTick ? mNow : INT_MAX;
            const int timer = mTimerOn ? mTimerDue : INT_MAX;
            const int read = mClipAsked ? std::max(mNow, mClipReadyAt) : INT_MAX;
            const int next = std::min({change, wake, timer, read});
            if (next > end)
                break;
            mNow = next;
            if (change == next) {
                applyStep(mSteps[mNextStep++]);
            } else if (read == next) {
                // The read asked for has ended: a late text counts as a change, and the reader
                // reports either end.
                mClipAsked = false;
                if (mClipAnswers)
                    ++mClipChanges;
                if (!mInTick && mScheduler.eventArrived())
                    tick();
            } else if (wake == next) {
                mWakePending = false;
                if (mScheduler.wake())
                    tick();
            } else {
                mTimerDue += Period;
                if (!mInTick && mScheduler.timerFired())
                    tick();
            }
        }
        mNow = end;
    }

    TivWatcherScheduler mScheduler;
    int mLead;
    std::vector<Step> mSteps;
    bool mUpperCase;
    std::size_t mNextStep = 0;

    int mNow = 0;
    bool mTimerOn = false;
    int mTimerDue = 0;
    bool mInTick = false;
    bool mWakePending = false;

    TivModifiers mKeys;
    QString mClip;
    int mClipReadyAt = 0;
    bool mClipAnswers = true;
    bool mClipAsked = false;
    bool mReading = false;
    quint64 mClipChanges = 0;
    quint64 mReadAt = 0;
    bool mAutoOn = false;
    int mPage = InformationPage;
    int mFadeInEnd = -1;
    int mHideEnd = -INT_MAX / 2;
};

bool isMain(const QString &decision) {
    const QString what = decision.section(u' ', 1);
    return what == u"convert" || what == u"noanswer" || what == u"page4" || what == u"activate";
}

QStringList mainDecisions(const QStringList &decisions) {
    QStringList main;
    for (const QString &d : decisions) {
        if (isMain(d))
            main << d.section(u' ', 1);
    }
    return main;
}

// The main decisions with the steps that took them; all decisions without their steps.
QStringList mainWithSteps(const QStringList &decisions) {
    QStringList kept;
    for (const QString &d : decisions) {
        if (isMain(d))
            kept << d;
    }
    return kept;
}
QStringList withoutSteps(const QStringList &decisions) {
    QStringList kinds;
    for (const QString &d : decisions)
        kinds << d.section(u' ', 1);
    return kinds;
}

} // namespace

class TestTivWatcherScheduler : public QObject {
    Q_OBJECT
private slots:
    void sameDecisionsAsPolled_data();
    void sameDecisionsAsPolled();
    void waitingPressSameDecisionsAsPolled_data();
    void waitingPressSameDecisionsAsPolled();
    void sleepsAtRestAndWakesOnEvents();
    void polledSchedulerNeverStops();
};

void TestTivWatcherScheduler::sameDecisionsAsPolled_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("upperCase");
    // The main decisions the polled watcher takes, in order (convert, page4, activate).
    QTest::addColumn<QString>("expected");

    // Long enough after start that the next press is a single one and the window is at rest.
    const QString settle = u"30*- "_s;
    QTest::newRow("single press") << settle + u"cs 40*-"_s << false << u"convert"_s;
    QTest::newRow("single press, other keys first")
        << settle + u"c c cs cs s 40*-"_s << false << u"convert"_s;
    QTest::newRow("double press 13 ticks apart")
        << settle + u"cs 13*- cs 40*-"_s << false << u"convert activate page4"_s;
    QTest::newRow("double press 14 ticks apart")
        << settle + u"cs 14*- cs 40*-"_s << false << u"convert activate page4"_s;
    QTest::newRow("double press 15 ticks apart")
        << settle + u"cs 15*- cs 40*-"_s << false << u"convert convert"_s;
    QTest::newRow("hold to 26") << settle + u"26*cs 40*-"_s << false << u"convert activate"_s;
    QTest::newRow("hold beyond 26") << settle + u"40*cs 40*-"_s << false << u"convert activate"_s;
    QTest::newRow("hold 25 then release")
        << settle + u"25*cs - cs 40*-"_s << false << u"convert activate page4"_s;
    QTest::newRow("two copies less than a second apart")
        << u"auto:on "_s + settle + u"clip:One 8*- clip:Two 40*-"_s << false
        << u"convert convert"_s;
    QTest::newRow("two copies more than a second apart")
        << u"auto:on "_s + settle + u"clip:One 20*- clip:Two 40*-"_s << false
        << u"convert convert"_s;
    QTest::newRow("copy converted to upper case reads back as a change")
        << u"auto:on "_s + settle + u"clip:one 40*-"_s << true << u"convert"_s;
    QTest::newRow("automatic conversion at launch")
        << u"auto:on clip:Hello 40*-"_s << false << u"convert"_s;
    QTest::newRow("switch turned on while the clipboard changed")
        << settle + u"clip:A 5*- page:1 auto:on 5*- page:0 40*-"_s << false << u"convert"_s;
    QTest::newRow("press during a fade") << settle + u"cs - cs 40*-"_s << false << u"convert"_s;
    QTest::newRow("press during the fade-out")
        << settle + u"cs 9*- cs 40*-"_s << false << u"convert activate page4"_s;
    // A single press reaches rest 20 quiet ticks after it (the countdown and fade-out are over
    // by then); presses around that moment.
    for (int gap : {18, 19, 20, 21, 22, 23})
        QTest::addRow("press %d ticks after a press, around the rest state", gap)
            << settle + u"cs %1*- cs 40*-"_s.arg(gap) << false
            << (gap < 15 ? u"convert activate page4"_s : u"convert convert"_s);
}

// The polled watcher's decisions, and the same from the event-driven one whatever moment of a
// step the platform's reports come at. A copy's text that comes between two ticks is reported at
// once, as the keys are, but off the 75 ms grid the reports of the keys keep: the conversion
// then comes at that moment, and the display countdown that follows its fade may start a tick
// earlier than the polled one's. With `sameMoments` false only the main decisions are held to
// their steps; the others to their order.
static void compareWithPolled(const QString &script, bool upperCase, const QString &expected,
                              const QString &written = QString(), bool sameMoments = true) {
    const std::vector<Step> steps = parseScript(script);

    Simulation polled(false, 0, steps, upperCase);
    polled.run();
    QCOMPARE(mainDecisions(polled.decisions).join(u' '), expected);
    if (!written.isNull())
        QCOMPARE(polled.written.join(u' '), written);
    QVERIFY(!polled.watcher.waiting());

    // The platform's reports may come at any moment of a step. The polled watcher sees the
    // same moments only through its ticks, but a copy's text comes a given time after the copy.
    for (int lead : {0, 1, 30, 74}) {
        Simulation polledThen(false, lead, steps, upperCase);
        polledThen.run();
        QCOMPARE(polledThen.written, polled.written);
        Simulation driven(true, lead, steps, upperCase);
        driven.run();
        const Simulation &polled = polledThen;
        if (sameMoments) {
            QCOMPARE(driven.decisions, polled.decisions);
        } else {
            QCOMPARE(mainWithSteps(driven.decisions), mainWithSteps(polled.decisions));
            QCOMPARE(withoutSteps(driven.decisions), withoutSteps(polled.decisions));
        }
        QCOMPARE(driven.written, polled.written);
        QCOMPARE(driven.watcher.showCycle, polled.watcher.showCycle);
        QCOMPARE(driven.watcher.KeyCount, polled.watcher.KeyCount);
        QCOMPARE(driven.watcher.KeyActivCount, polled.watcher.KeyActivCount);
        QCOMPARE(driven.watcher.lastClipboard, polled.watcher.lastClipboard);
    }
}

void TestTivWatcherScheduler::sameDecisionsAsPolled() {
    QFETCH(QString, script);
    QFETCH(bool, upperCase);
    QFETCH(QString, expected);
    compareWithPolled(script, upperCase, expected);
}

void TestTivWatcherScheduler::waitingPressSameDecisionsAsPolled_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected"); // the main decisions, as above
    QTest::addColumn<QString>("written");  // what the conversions wrote, in order

    // A press on a copy whose owner takes its time: the press waits, the window goes on, and
    // the conversion comes once the text is there, as if the press had come then.
    const QString settle = u"30*- "_s;
    for (int ms : {0, 30, 500, 1900})
        QTest::addRow("text %d ms after the press", ms)
            << settle + u"cs+clip:Big@%1 60*-"_s.arg(ms) << u"convert"_s << u"Big"_s;
    QTest::newRow("read that times out")
        << settle + u"cs+clip:Big@never 40*-"_s << u"noanswer"_s << u""_s;
    // A second press while the first waits joins it; a press soon after the text has come is
    // a second press.
    QTest::newRow("second press meanwhile")
        << settle + u"cs+clip:Big@500 3*- cs 40*-"_s << u"convert"_s << u"Big"_s;
    QTest::newRow("press right after the text came")
        << settle + u"cs+clip:Big@500 3*- cs 12*- cs 40*-"_s << u"convert activate page4"_s
        << u"Big"_s;
    QTest::newRow("second press while the read times out")
        << settle + u"cs+clip:Big@never 5*- cs 40*-"_s << u"noanswer"_s << u""_s;
    // A new copy while the press waits is what it converts.
    QTest::newRow("new copy meanwhile")
        << settle + u"cs+clip:One@500 2*- clip:Two@300 40*-"_s << u"convert"_s << u"Two"_s;
    QTest::newRow("new copy after a read that times out")
        << settle + u"cs+clip:One@never 2*- clip:Two@30 40*-"_s << u"convert"_s << u"Two"_s;
    // With automatic conversion on, the copy's conversion is the press's too: one conversion.
    for (int ms : {30, 500, 1900})
        QTest::addRow("automatic conversion on, text after %d ms", ms)
            << u"auto:on "_s + settle + u"cs+clip:Big@%1 60*-"_s.arg(ms) << u"convert"_s
            << u"Big"_s;
    QTest::newRow("automatic conversion on, a copy and no press")
        << u"auto:on "_s + settle + u"clip:Big@500 40*-"_s << u"convert"_s << u"Big"_s;
    QTest::newRow("automatic conversion on, new copy meanwhile")
        << u"auto:on "_s + settle + u"cs+clip:One@500 2*- clip:Two@300 40*-"_s << u"convert"_s
        << u"Two"_s;
}

void TestTivWatcherScheduler::waitingPressSameDecisionsAsPolled() {
    QFETCH(QString, script);
    QFETCH(QString, expected);
    QFETCH(QString, written);
    compareWithPolled(script, false, expected, written, false);
}

// The event-driven scheduler stops its timer once the watcher is at rest, and one event brings
// the ticks back until the next rest.
void TestTivWatcherScheduler::sleepsAtRestAndWakesOnEvents() {
    TivWatcherScheduler scheduler(true);
    QVERIFY(scheduler.timerRunning());
    QVERIFY(scheduler.timerFired());
    QCOMPARE(scheduler.tickDone(false), TivWatcherScheduler::Timer::Keep);
    QVERIFY(scheduler.timerFired());
    QCOMPARE(scheduler.tickDone(true), TivWatcherScheduler::Timer::Stop);
    QVERIFY(!scheduler.timerRunning());

    // A wake-up from inside the program ticks only while the timer is stopped.
    QVERIFY(scheduler.wake());
    QCOMPARE(scheduler.tickDone(true), TivWatcherScheduler::Timer::Stop);

    // An event ticks at once and restarts the timer's phase, also while it runs.
    QVERIFY(scheduler.eventArrived());
    QCOMPARE(scheduler.tickDone(false), TivWatcherScheduler::Timer::Restart);
    QVERIFY(scheduler.timerRunning());
    QVERIFY(!scheduler.wake());
    QVERIFY(scheduler.eventArrived());
    QCOMPARE(scheduler.tickDone(false), TivWatcherScheduler::Timer::Restart);
    QVERIFY(scheduler.timerFired());
    QCOMPARE(scheduler.tickDone(false), TivWatcherScheduler::Timer::Keep);

    // The ticks at rest that were left out would have changed nothing.
    Simulation driven(true, 30, parseScript(u"30*- cs 200*-"_s), false);
    driven.run();
    Simulation polled(false, 0, parseScript(u"30*- cs 200*-"_s), false);
    polled.run();
    QCOMPARE(driven.decisions, polled.decisions);
    QVERIFY2(driven.ticks < polled.ticks / 2, qPrintable(u"%1 ticks"_s.arg(driven.ticks)));
}

void TestTivWatcherScheduler::polledSchedulerNeverStops() {
    TivWatcherScheduler scheduler(false);
    QVERIFY(!scheduler.eventArrived());
    QVERIFY(!scheduler.wake());
    QVERIFY(scheduler.timerFired());
    QCOMPARE(scheduler.tickDone(true), TivWatcherScheduler::Timer::Keep);
    QVERIFY(scheduler.timerRunning());
}

QTEST_GUILESS_MAIN(TestTivWatcherScheduler)
#include "tst_tivwatcherscheduler.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own controls without a mouse: reached with Tab, worked with the keys, a focus
// ring that shows in a dark and a light appearance, and what a screen reader reads and does
// through Qt's accessibility interfaces (roles, names, states, values, actions, events).
#include "controls/tivcolor.h"
#include "controls/tivfocusmark.h"
#include "controls/tiviconbutton.h"
#include "controls/tivslider.h"
#include "controls/tivswitch.h"
#include "controls/tivtextcanvas.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <vector>

namespace {

// One of each control on a plain page, in this order for Tab: a header-like icon toggle, the
// switch and the slider with their labels, a momentary icon button, the text canvas (which only
// a holder that asks for it lets Tab reach).
struct Page {
    QWidget window;
    TivIconButton *toggle = new TivIconButton(&window);
    QLabel *switchLabel = new QLabel(QStringLiteral("Convertir automatiquement"), &window);
    TivSwitch *sw = new TivSwitch(&window);
    QLabel *sliderLabel = new QLabel(QStringLiteral("Durée d'affichage"), &window);
    TivSlider *slider = new TivSlider(&window);
    TivIconButton *button = new TivIconButton(&window);
    TivTextCanvas *canvas = new TivTextCanvas(&window);

    Page() {
        window.resize(400, 200);
        window.setAutoFillBackground(true);
        QPalette p = window.palette();
        p.setColor(QPalette::Window, QColor(255, 0, 255));
        window.setPalette(p);
        toggle->setButtonType(TivIcon::Settings);
        toggle->setSwitch(true);
        toggle->setToolTip(QStringLiteral("Réglages"));
        toggle->setGeometry(20, 20, 16, 16);
        switchLabel->setBuddy(sw);
        switchLabel->setGeometry(20, 50, 200, 20);
        sw->setGeometry(240, 50, 40, 20);
        sliderLabel->setBuddy(slider);
        sliderLabel->setGeometry(20, 90, 200, 20);
        slider->setGeometry(240, 90, 100, 18);
        slider->setValue(2);
        slider->setMinimum(1);
        slider->setMaximum(20);
        slider->setValue(5);
        slider->setValueText(QStringLiteral("1,25 sec"));
        button->setButtonType(TivIcon::Delete);
        button->setToolTip(QStringLiteral("Vider le presse-papiers"));
        button->setGeometry(360, 20, 16, 16);
        canvas->setGeometry(20, 120, 360, 70);
        canvas->setValue(QStringLiteral("Bonjour"));
    }

    bool showActive() {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
};

QAccessibleInterface *accessible(QObject *o) {
    return QAccessible::queryAccessibleInterface(o);
}

// The accessibility events raised while it lives, as (kind, object) pairs and details.
struct EventLog {
    struct Entry {
        QAccessible::Event type;
        QObject *object;
        QAccessible::State changed;
        QVariant value;
    };
    static inline std::vector<Entry> *current = nullptr;
    std::vector<Entry> entries;

    EventLog() {
        current = &entries;
        QAccessible::installUpdateHandler(&EventLog::record);
        QAccessible::setActive(true);
    }
    ~EventLog() {
        QAccessible::installUpdateHandler(nullptr);
        current = nullptr;
    }
    static void record(QAccessibleEvent *event) {
        if (!current)
            return;
        Entry e{event->type(), event->object(), {}, {}};
        if (event->type() == QAccessible::StateChanged)
            e.changed = static_cast<QAccessibleStateChangeEvent *>(event)->changedStates();
        if (event->type() == QAccessible::ValueChanged)
            e.value = static_cast<QAccessibleValueChangeEvent *>(event)->value();
        current->push_back(e);
    }
    int count(QAccessible::Event type, QObject *object) const {
        return int(std::count_if(entries.begin(), entries.end(), [&](const Entry &e) {
            return e.type == type && e.object == object;
        }));
    }
    void clear() { entries.clear(); }
};

QList<int> reported(const QSignalSpy &spy) {
    QList<int> out;
    for (const QList<QVariant> &args : spy)
        out.append(args.at(0).toInt());
    return out;
}

void key(QWidget *w, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier,
         bool autoRepeat = false) {
    QKeyEvent press(QEvent::KeyPress, k, mods, QString(), autoRepeat);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, mods, QString(), autoRepeat);
    QApplication::sendEvent(w, &release);
}

using Keys = QList<Qt::Key>;

} // namespace

class TestTivControlAccess : public QObject {
    Q_OBJECT

private slots:
    void init() { TivColor::TivdarkMode = false; }

    // Tab visits the switch, the slider and both icon buttons in the order they were made and
    // comes back round; Shift+Tab goes the other way. The canvas is left out until its holder
    // gives it a focus policy.
    void tabReachesEveryControl() {
        Page page;
        QVERIFY(page.showActive());
        const QList<QWidget *> order{page.toggle, page.sw, page.slider, page.button};
        page.toggle->setFocus(Qt::OtherFocusReason);
        for (int i = 1; i <= order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), order[i % order.size()]);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), page.button);

        page.canvas->setFocusPolicy(Qt::TabFocus);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), page.canvas);
    }

    // Arrows step to the next value as the mouse would reach it, Page Up/Down move the knob a
    // tenth of the travel, Home/End to the ends; each new value is reported once, as the mouse
    // reports it, and a key that cannot move reports nothing.
    void sliderKeys_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<Keys>("keys");
        QTest::addColumn<int>("value");
        QTest::addColumn<QList<int>>("reports");
        QTest::newRow("right") << 5 << Keys{Qt::Key_Right} << 6 << QList<int>{6};
        QTest::newRow("up is right") << 5 << Keys{Qt::Key_Up} << 6 << QList<int>{6};
        QTest::newRow("left") << 5 << Keys{Qt::Key_Left} << 4 << QList<int>{4};
        QTest::newRow("down is left") << 5 << Keys{Qt::Key_Down} << 4 << QList<int>{4};
        QTest::newRow("there and back")
            << 5 << Keys{Qt::Key_Right, Qt::Key_Left} << 5 << QList<int>{6, 5};
        QTest::newRow("home") << 5 << Keys{Qt::Key_Home} << 1 << QList<int>{1};
        QTest::newRow("end twice reports once")
            << 5 << Keys{Qt::Key_End, Qt::Key_End} << 20 << QList<int>{20};
        QTest::newRow("right at the end") << 20 << Keys{Qt::Key_Right} << 20 << QList<int>{};
        QTest::newRow("left at the start") << 1 << Keys{Qt::Key_Left} << 1 << QList<int>{};
        // Value 5 puts the knob at 21 %; 31 % gives 1 + 31 x 0.19 = 6.89, so 6.
        QTest::newRow("page up") << 5 << Keys{Qt::Key_PageUp} << 6 << QList<int>{6};
        QTest::newRow("page down stops at the start")
            << 2 << Keys{Qt::Key_PageDown, Qt::Key_PageDown} << 1 << QList<int>{1};
        // A stored value outside the range comes back in with the first step.
        QTest::newRow("stored 0, right") << 0 << Keys{Qt::Key_Right} << 1 << QList<int>{1};
        QTest::newRow("stored 0, left stays") << 0 << Keys{Qt::Key_Left} << 0 << QList<int>{};
        QTest::newRow("stored 35, left") << 35 << Keys{Qt::Key_Left} << 20 << QList<int>{20};
        QList<int> all;
        for (int v = 2; v <= 20; ++v)
            all << v;
        QTest::newRow("every value in turn") << 1 << Keys(19, Qt::Key_Right) << 20 << all;
    }

    void sliderKeys() {
        QFETCH(int, start);
        QFETCH(Keys, keys);
        QFETCH(int, value);
        QFETCH(QList<int>, reports);
        Page page;
        page.slider->setValue(start);
        QSignalSpy changed(page.slider, &TivSlider::ValueChanged);
        for (Qt::Key k : keys)
            key(page.slider, k);
        QCOMPARE(page.slider->Value(), value);
        QCOMPARE(reported(changed), reports);
        // The knob stands where a click giving that value would put it.
        if (value >= 1 && value <= 20 && !reports.isEmpty())
            QCOMPARE(int(1 + page.slider->cursorValue() * 0.19), value);
    }

    // Keys with a modifier are left to the window and its shortcuts.
    void modifiedKeysPassThrough() {
        Page page;
        QSignalSpy moved(page.slider, &TivSlider::ValueChanged);
        QSignalSpy switched(page.sw, &TivSwitch::Action);
        QSignalSpy pressed(page.button, &TivIconButton::Action);
        key(page.slider, Qt::Key_Right, Qt::ControlModifier);
        key(page.sw, Qt::Key_Space, Qt::ControlModifier);
        key(page.button, Qt::Key_Return, Qt::AltModifier);
        QCOMPARE(moved.size(), 0);
        QCOMPARE(switched.size(), 0);
        QCOMPARE(pressed.size(), 0);
    }

    // Space toggles the switch; Space, Return and Enter press an icon button (a switch one
    // flips); a held key acts once; other keys do nothing.
    void pressKeys_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("autoRepeat");
        QTest::addColumn<int>("actions");
        QTest::newRow("switch, space") << "switch" << int(Qt::Key_Space) << false << 1;
        QTest::newRow("switch, held space") << "switch" << int(Qt::Key_Space) << true << 0;
        QTest::newRow("switch, return") << "switch" << int(Qt::Key_Return) << false << 0;
        QTest::newRow("switch, x") << "switch" << int(Qt::Key_X) << false << 0;
        QTest::newRow("button, space") << "button" << int(Qt::Key_Space) << false << 1;
        QTest::newRow("button, return") << "button" << int(Qt::Key_Return) << false << 1;
        QTest::newRow("button, enter") << "button" << int(Qt::Key_Enter) << false << 1;
        QTest::newRow("button, held return") << "button" << int(Qt::Key_Return) << true << 0;
        QTest::newRow("button, x") << "button" << int(Qt::Key_X) << false << 0;
        QTest::newRow("toggle, space") << "toggle" << int(Qt::Key_Space) << false << 1;
        QTest::newRow("toggle, enter") << "toggle" << int(Qt::Key_Enter) << false << 1;
    }

    void pressKeys() {
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(bool, autoRepeat);
        QFETCH(int, actions);
        Page page;
        QWidget *target = control == "switch"   ? static_cast<QWidget *>(page.sw)
                          : control == "button" ? static_cast<QWidget *>(page.button)
                                                : static_cast<QWidget *>(page.toggle);
        QSignalSpy spy(target, SIGNAL(Action()));
        const bool before = control == "switch" ? page.sw->Value() : page.toggle->Value();
        ::key(target, Qt::Key(key), Qt::NoModifier, autoRepeat);
        QCOMPARE(spy.size(), actions);
        if (control == "switch")
            QCOMPARE(page.sw->Value(), before != (actions == 1));
        if (control == "toggle")
            QCOMPARE(page.toggle->Value(), before != (actions == 1));
        if (control == "button")
            QCOMPARE(page.button->Value(), false);
    }

    // The ring: shown when Tab brings the focus, not when a click does (until a key is pressed),
    // gone with the focus and with the control, following the control's moves; two lines, the
    // accent colour outside and white inside, in both appearances.
    void focusRing_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void focusRing() {
        QFETCH(bool, dark);
        TivColor::TivdarkMode = dark;
        Page page;
        QVERIFY(page.showActive());
        for (QWidget *control :
             {static_cast<QWidget *>(page.toggle), static_cast<QWidget *>(page.sw),
              static_cast<QWidget *>(page.slider)}) {
            if (QWidget *focused = QApplication::focusWidget())
                focused->clearFocus();
            TivFocusMark *mark = TivFocusMark::of(control);
            QVERIFY(mark);
            QVERIFY(!mark->isVisible());

            control->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(mark->isVisible());
            const int m = TivFocusMark::Margin;
            QCOMPARE(mark->geometry(), control->geometry().adjusted(-m, -m, m, m));

            // Drawn over the page: in the middle of the ring's top edge, two rows of the outer
            // colour, then one white row, then the control.
            const QImage shot = page.window.grab().toImage();
            const QPoint top(mark->geometry().center().x(), mark->geometry().top());
            QCOMPARE(shot.pixelColor(top).rgb(), TivFocusMark::OuterColor().rgb());
            QCOMPARE(shot.pixelColor(top + QPoint(0, 1)).rgb(), TivFocusMark::OuterColor().rgb());
            QCOMPARE(shot.pixelColor(top + QPoint(0, 2)).rgb(), TivFocusMark::InnerColor.rgb());

            control->move(control->pos() + QPoint(0, 2));
            QCOMPARE(mark->geometry(), control->geometry().adjusted(-m, -m, m, m));
            control->move(control->pos() - QPoint(0, 2));

            control->clearFocus();
            QTRY_VERIFY(!mark->isVisible());

            control->setFocus(Qt::MouseFocusReason);
            QTRY_VERIFY(control->hasFocus());
            QVERIFY(!mark->isVisible());
            key(control, Qt::Key_Shift);
            QVERIFY(mark->isVisible());

            control->hide();
            QVERIFY(!mark->isVisible());
            control->show();
        }
    }

    // The ring moves with its control to another parent, and leaves with the control.
    void focusRingFollowsItsControl() {
        QWidget first, second;
        auto *sw = new TivSwitch(&first);
        TivFocusMark *mark = TivFocusMark::of(sw);
        QVERIFY(mark);
        QCOMPARE(mark->parentWidget(), &first);
        sw->setParent(&second);
        QCOMPARE(TivFocusMark::of(sw), mark);
        QCOMPARE(mark->parentWidget(), &second);
        delete sw;
        QTRY_VERIFY(second.findChildren<TivFocusMark *>().isEmpty());

        // Made without a parent, a control gets its ring once it has one.
        TivSlider slider;
        QVERIFY(!TivFocusMark::of(&slider));
        slider.setParent(&first);
        QVERIFY(TivFocusMark::of(&slider));
        slider.setParent(nullptr);
    }

    // What a screen reader reads: role, name (from the label whose buddy the control is, or an
    // icon button's tooltip), state, value and description.
    void readByScreenReaders() {
        Page page;
        page.sw->setValue(true);
        page.toggle->setValue(true);

        QAccessibleInterface *sw = accessible(page.sw);
        QVERIFY(sw);
        QCOMPARE(sw->role(), QAccessible::CheckBox);
        QCOMPARE(sw->text(QAccessible::Name), QStringLiteral("Convertir automatiquement"));
        QVERIFY(sw->state().checkable);
        QVERIFY(sw->state().checked);
        QVERIFY(sw->state().focusable);
        page.sw->setValue(false);
        QVERIFY(!sw->state().checked);

        QAccessibleInterface *slider = accessible(page.slider);
        QCOMPARE(slider->role(), QAccessible::Slider);
        QCOMPARE(slider->text(QAccessible::Name), QStringLiteral("Durée d'affichage"));
        QCOMPARE(slider->text(QAccessible::Value), QStringLiteral("1,25 sec"));
        QCOMPARE(slider->text(QAccessible::Description), QStringLiteral("1,25 sec"));
        QAccessibleValueInterface *value = slider->valueInterface();
        QVERIFY(value);
        QCOMPARE(value->currentValue().toInt(), 5);
        QCOMPARE(value->minimumValue().toInt(), 1);
        QCOMPARE(value->maximumValue().toInt(), 20);
        QCOMPARE(value->minimumStepSize().toInt(), 1);
        page.slider->setValueText(QString());
        QCOMPARE(slider->text(QAccessible::Value), QStringLiteral("5"));

        QAccessibleInterface *toggle = accessible(page.toggle);
        QCOMPARE(toggle->role(), QAccessible::Button);
        QCOMPARE(toggle->text(QAccessible::Name), QStringLiteral("Réglages"));
        QVERIFY(toggle->text(QAccessible::Description).isEmpty());
        QVERIFY(toggle->state().checkable);
        QVERIFY(toggle->state().checked);
        // Tab reaches it, though a click does not take the focus: screen readers must know.
        QVERIFY(toggle->state().focusable);
        page.toggle->setAccessibleName(QStringLiteral("Afficher les réglages"));
        QCOMPARE(toggle->text(QAccessible::Name), QStringLiteral("Afficher les réglages"));
        QCOMPARE(toggle->text(QAccessible::Description), QStringLiteral("Réglages"));

        QAccessibleInterface *button = accessible(page.button);
        QCOMPARE(button->role(), QAccessible::Button);
        QCOMPARE(button->text(QAccessible::Name), QStringLiteral("Vider le presse-papiers"));
        QVERIFY(!button->state().checkable);

        // The canvas is read as text: its name is the text, and all of it, with line breaks,
        // comes through the text interface.
        page.canvas->setValue(QStringLiteral("Première ligne\nseconde 😀"));
        QAccessibleInterface *canvas = accessible(page.canvas);
        QCOMPARE(canvas->role(), QAccessible::StaticText);
        QCOMPARE(canvas->text(QAccessible::Name), page.canvas->Value());
        QVERIFY(canvas->state().readOnly);
        QVERIFY(!canvas->state().focusable);
        page.canvas->setFocusPolicy(Qt::TabFocus);
        QVERIFY(canvas->state().focusable);
        QAccessibleTextInterface *text = canvas->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), int(page.canvas->Value().size()));
        QCOMPARE(text->text(0, text->characterCount()), page.canvas->Value());
        QCOMPARE(text->text(9, 14), QStringLiteral("ligne"));
        QCOMPARE(text->text(-3, 1000), page.canvas->Value());
        page.canvas->setAccessibleName(QStringLiteral("Texte converti"));
        QCOMPARE(canvas->text(QAccessible::Name), QStringLiteral("Texte converti"));
        QCOMPARE(text->text(0, 7), QStringLiteral("Premièr"));
    }

    // What a screen reader does: the switch's toggle, an icon button's press (a toggle's flips
    // it), the slider's increase and decrease and a value set through it, each as the keys or
    // the mouse would do it, reported to the holder the same way. A disabled control does
    // nothing.
    void workedByScreenReaders() {
        Page page;
        QSignalSpy switched(page.sw, &TivSwitch::Action);
        QAccessibleInterface *sw = accessible(page.sw);
        QVERIFY(sw->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::toggleAction()));
        sw->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(switched.size(), 1);
        QVERIFY(page.sw->Value());

        QSignalSpy toggled(page.toggle, &TivIconButton::Action);
        accessible(page.toggle)
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(toggled.size(), 1);
        QVERIFY(page.toggle->Value());
        QSignalSpy pressed(page.button, &TivIconButton::Action);
        QAccessibleActionInterface *buttonActions = accessible(page.button)->actionInterface();
        QVERIFY(!buttonActions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        buttonActions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(pressed.size(), 1);
        QVERIFY(!page.button->Value());

        QSignalSpy moved(page.slider, &TivSlider::ValueChanged);
        QAccessibleInterface *slider = accessible(page.slider);
        slider->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
        slider->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
        slider->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
        slider->valueInterface()->setCurrentValue(12);
        slider->valueInterface()->setCurrentValue(12);
        // Outside the range: the nearest end.
        slider->valueInterface()->setCurrentValue(40.0);
        slider->valueInterface()->setCurrentValue(-3);
        QCOMPARE(reported(moved), (QList<int>{6, 7, 6, 12, 20, 1}));
        QCOMPARE(int(1 + page.slider->cursorValue() * 0.19), 1);

        page.sw->setEnabled(false);
        page.slider->setEnabled(false);
        page.button->setEnabled(false);
        sw->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        slider->valueInterface()->setCurrentValue(8);
        buttonActions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(switched.size(), 1);
        QCOMPARE(moved.size(), 6);
        QCOMPARE(pressed.size(), 1);
    }

    // Changes are announced: the switch's and a toggle button's state (also when set by the
    // program, and only when it changes), the slider's value (written, by keys) and its shown
    // value, the canvas's text. Qt passes events on only where the platform has an
    // accessibility bridge: the offscreen platform of the unit run has none; the accessibility
    // end-to-end test runs this case on X11 as well.
    void changesAreAnnounced() {
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            QSKIP("no accessibility bridge on this platform (run on xcb to check the events)");
        Page page;
        EventLog log;
        // The desktop bridge goes live once it has reached the accessibility bus.
        QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);

        page.sw->setValue(true);
        page.sw->setValue(true);
        page.sw->toggle();
        QCOMPARE(log.count(QAccessible::StateChanged, page.sw), 2);
        QVERIFY(log.entries.back().changed.checked);

        log.clear();
        page.toggle->setValue(true);
        page.toggle->setValue(true);
        page.toggle->click();
        page.button->click();
        QCOMPARE(log.count(QAccessible::StateChanged, page.toggle), 2);
        QCOMPARE(log.count(QAccessible::StateChanged, page.button), 0);

        log.clear();
        page.slider->setValue(7);
        key(page.slider, Qt::Key_Right);
        key(page.slider, Qt::Key_End);
        key(page.slider, Qt::Key_End);
        QCOMPARE(log.count(QAccessible::ValueChanged, page.slider), 3);
        QCOMPARE(log.entries.back().value.toInt(), 20);
        page.slider->setValueText(QStringLiteral("5,00 sec"));
        page.slider->setValueText(QStringLiteral("5,00 sec"));
        QCOMPARE(log.count(QAccessible::DescriptionChanged, page.slider), 1);

        log.clear();
        page.canvas->setValue(QStringLiteral("Autre texte"));
        page.canvas->setValue(QStringLiteral("Autre texte"));
        QCOMPARE(log.count(QAccessible::TextUpdated, page.canvas), 1);
        QCOMPARE(log.count(QAccessible::NameChanged, page.canvas), 1);
    }
};

QTEST_MAIN(TestTivControlAccess)
#include "tst_tivcontrolaccess.moc"

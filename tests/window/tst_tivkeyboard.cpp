// SPDX-License-Identifier: GPL-3.0-or-later
// The window from the keyboard alone, as a user without a mouse meets it: on each page Tab goes
// through every control in reading order (and round again), and each control does with its keys
// what a click does. Controls are told apart as a screen reader tells them: by accessible role
// and name.
#include "windowtest_helper.h"

#include "config/tivconfig.h"
#include "controls/tivfocusmark.h"
#include "texts/tivrecords.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QScreen>

namespace {

// Role and name of a control as a screen reader gets them ("Button:Réglages").
QString describe(QWidget *w) {
    if (!w)
        return QStringLiteral("(nothing)");
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    if (!iface)
        return QStringLiteral("(no interface)");
    const QString name =
        w->accessibleName().isEmpty() ? iface->text(QAccessible::Name) : w->accessibleName();
    return QString::fromLatin1(
               QAccessible::staticMetaObject
                   .enumerator(QAccessible::staticMetaObject.indexOfEnumerator("Role"))
                   .valueToKey(iface->role())) +
           QLatin1Char(':') + name;
}

// Every node of the accessible tree below `node`, depth first.
void collectTree(QAccessibleInterface *node, QList<QAccessibleInterface *> &nodes) {
    for (int i = 0; i < node->childCount(); ++i) {
        if (QAccessibleInterface *child = node->child(i)) {
            nodes << child;
            collectTree(child, nodes);
        }
    }
}

QString roleName(QAccessible::Role role) {
    return QString::fromLatin1(
        QAccessible::staticMetaObject
            .enumerator(QAccessible::staticMetaObject.indexOfEnumerator("Role"))
            .valueToKey(role));
}

// A node of the accessible tree for a failure's message: its role, its object's class and name,
// and where it sits ("Cell in TivListBox").
QString nodeName(QAccessibleInterface *node) {
    QString what = roleName(node->role());
    if (QObject *object = node->object())
        what += u' ' + QString::fromLatin1(object->metaObject()->className()) + u' ' +
                object->objectName();
    QAccessibleInterface *up = node->parent();
    for (; up && !up->object(); up = up->parent())
        what += QStringLiteral(" in ") + roleName(up->role());
    if (up)
        what +=
            QStringLiteral(" in ") + QString::fromLatin1(up->object()->metaObject()->className());
    return what;
}

QWidget *focused() {
    return QApplication::focusWidget();
}

void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(focused(), key, mods);
}

const QStringList Header{
    QStringLiteral("Button:Quitter l'application"), QStringLiteral("Button:Textes prédéfinis"),
    QStringLiteral("Button:A propos de Tiv Purlex"), QStringLiteral("Button:Réglages")};

enum class Page { Information, Settings, Text, About, Buttons };

// The window opened as at start-up, shown and active, on a page; the window itself holds the
// focus, as when it comes up.
struct Window {
    WindowTestStore store;
    QUrl opened;
    std::unique_ptr<Main> main;

    bool open(Page page) {
        store.Prepare();
        // Predefined texts in the second and third columns too, so that the order along the
        // rows differs from the slots' order down the columns.
        TivConfig::setValue(TivRecords::KeyOfSlot(6), TivRecords::Encode("Six", "six"));
        TivConfig::setValue(TivRecords::KeyOfSlot(11), TivRecords::Encode("Onze", "onze"));
        main = WindowTestStore::OpenWindow([this](const QUrl &url) { opened = url; });
        main->show();
        main->activateWindow();
        if (!QTest::qWaitForWindowActive(main.get()))
            return false;
        switch (page) {
        case Page::Information:
            break;
        case Page::Settings:
            main->RunRequest(TivCommandLine::Action::Settings);
            break;
        case Page::Text:
            main->ShowNotice(QStringLiteral("Bonjour"));
            break;
        case Page::About:
            main->RunRequest(TivCommandLine::Action::About);
            break;
        case Page::Buttons:
            main->RunRequest(TivCommandLine::Action::Texts);
            break;
        }
        settle();
        main->setFocus(Qt::OtherFocusReason);
        return main->hasFocus();
    }

    // The panel's fade and height animation run to their ends: the page is shown (the page
    // panel is hidden while the height changes).
    void settle() {
        WindowParts parts(*main);
        runToEnd(parts.heightClock);
        runToEnd(parts.fadeClock);
    }

    // Tabs to the control described so, from wherever the focus is; false when Tab goes round
    // without meeting it.
    bool tabTo(const QString &description) {
        for (int i = 0; i < 40; ++i) {
            press(Qt::Key_Tab);
            settle();
            if (describe(focused()) == description)
                return true;
        }
        return false;
    }
};

} // namespace

class TestTivKeyboard : public QObject {
    Q_OBJECT

private slots:
    // Tab from the window goes through the header (left to right) and then the page shown, line
    // by line and left to right, and comes round to the first control again; Shift+Tab goes
    // back. Disabled buttons (slots without a usable text) are passed over.
    void tabOrder_data() {
        QTest::addColumn<Page>("page");
        QTest::addColumn<QStringList>("stops");
        QTest::newRow("information") << Page::Information << Header;
        QTest::newRow("settings")
            << Page::Settings
            << Header +
                   QStringList{
                       QStringLiteral("ComboBox:Sélection de la combinaison des "
                                      "touches"),
                       QStringLiteral("CheckBox:Convertir automatiquement tous les textes copiés"),
                       QStringLiteral("RadioButton:Non"),
                       QStringLiteral("Slider:Durée d'affichage après une conversion"),
                       QStringLiteral("Button:Aide sur les textes prédéfinis"),
                       QStringLiteral("Tree:Configuration des textes prédéfinis"),
                       QStringLiteral("EditableText:Texte par défaut")};
        QTest::newRow("text") << Page::Text
                              << Header +
                                     QStringList{QStringLiteral("StaticText:Bonjour"),
                                                 QStringLiteral("Button:Vider le presse-papiers")};
        QTest::newRow("about") << Page::About
                               << Header + QStringList{QStringLiteral(
                                               "StaticText:www.morvanesoftware.com")};
        QTest::newRow("buttons") << Page::Buttons
                                 << Header +
                                        QStringList{QStringLiteral("Button:Mail body EN"),
                                                    QStringLiteral("Button:Six"),
                                                    QStringLiteral("Button:Onze"),
                                                    QStringLiteral("Button:Mail-Nachricht DE"),
                                                    QStringLiteral("Button:Corps de courrier FR")};
    }

    void tabOrder() {
        QFETCH(Page, page);
        QFETCH(QStringList, stops);
        Window w;
        QVERIFY(w.open(page));
        QStringList met;
        for (int i = 0; i <= stops.size(); ++i) {
            press(Qt::Key_Tab);
            met << describe(focused());
        }
        QCOMPARE(met, stops + QStringList{stops.first()});
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(describe(focused()), stops.last());
    }

    // Alt+F7 (or the menu's Move) moves the frameless panel from the keyboard, whichever control
    // has the focus: the arrows 10 pixels, Shift with them one, never off the screen; Enter
    // keeps the place, Escape puts the panel back. The place is kept as a dragged place is.
    void moveFromTheKeyboard_data() {
        QTest::addColumn<bool>("fromMenu");
        QTest::addColumn<QList<QKeyCombination>>("keys");
        QTest::addColumn<QPoint>("offset");
        // Where given, the panel stops at that edge of the screen's available area instead.
        QTest::addColumn<Qt::Edges>("edges");
        using K = QKeyCombination;
        const K left(Qt::Key_Left), right(Qt::Key_Right), up(Qt::Key_Up), down(Qt::Key_Down);
        const K enter(Qt::Key_Return), escape(Qt::Key_Escape);
        const Qt::Edges none;
        QTest::newRow("arrows, Enter")
            << false << QList<K>{right, right, down, enter} << QPoint(20, 10) << none;
        QTest::newRow("Shift and arrows, keypad Enter")
            << false
            << QList<K>{K(Qt::ShiftModifier, Qt::Key_Left), K(Qt::ShiftModifier, Qt::Key_Left),
                        K(Qt::ShiftModifier, Qt::Key_Up), left, K(Qt::Key_Enter)}
            << QPoint(-12, -1) << none;
        QTest::newRow("Escape puts it back")
            << false << QList<K>{right, down, down, escape} << QPoint(0, 0) << none;
        QTest::newRow("from the menu") << true << QList<K>{up, enter} << QPoint(0, -10) << none;
        QTest::newRow("stops at the left and top edges")
            << false << QList<K>(60, left) + QList<K>(60, up) + QList<K>{enter} << QPoint()
            << (Qt::LeftEdge | Qt::TopEdge);
        QTest::newRow("stops at the right and bottom edges")
            << false << QList<K>(60, right) + QList<K>(60, down) + QList<K>{enter} << QPoint()
            << (Qt::RightEdge | Qt::BottomEdge);
        QTest::newRow("a pixel at a time to the edge")
            << false
            << QList<K>(9, right) + QList<K>(12, K(Qt::ShiftModifier, Qt::Key_Right)) +
                   QList<K>{enter}
            << QPoint() << Qt::Edges(Qt::RightEdge);
    }

    void moveFromTheKeyboard() {
        QFETCH(bool, fromMenu);
        QFETCH(QList<QKeyCombination>, keys);
        QFETCH(QPoint, offset);
        QFETCH(Qt::Edges, edges);
        Window w;
        QVERIFY(w.open(Page::Settings));
        // The slider has the focus: while the panel moves, its arrows are the move's.
        QVERIFY(w.tabTo(QStringLiteral("Slider:Durée d'affichage après une conversion")));
        const int displayTime = w.main->settings().displayTime;
        const QPoint start = w.main->pos();
        const QRect area = w.main->screen()->availableGeometry();
        QVERIFY(area.contains(QRect(start, w.main->size())));

        if (fromMenu)
            WindowParts(*w.main).menu->MenuMove->trigger();
        else
            press(Qt::Key_F7, Qt::AltModifier);
        QVERIFY(w.main->movingByKeyboard());
        for (const QKeyCombination key : keys)
            press(key.key(), key.keyboardModifiers());
        QVERIFY(!w.main->movingByKeyboard());

        QPoint expected = start + offset;
        if (edges & Qt::LeftEdge)
            expected.setX(area.left());
        if (edges & Qt::RightEdge)
            expected.setX(area.right() + 1 - w.main->width());
        if (edges & Qt::TopEdge)
            expected.setY(area.top());
        if (edges & Qt::BottomEdge)
            expected.setY(area.bottom() + 1 - w.main->height());
        QCOMPARE(w.main->pos(), expected);
        QCOMPARE(w.main->place(), expected);
        QCOMPARE(w.main->settings().displayTime, displayTime);
        QCOMPARE(describe(focused()),
                 QStringLiteral("Slider:Durée d'affichage après une conversion"));

        // The move is over: the arrows are the slider's again.
        press(Qt::Key_Right);
        QCOMPARE(w.main->settings().displayTime, displayTime + 1);
        QCOMPARE(w.main->pos(), expected);
        // Faded out and called up again, the panel comes back where the move left it.
        w.main->panelInput({TivPanelState::Input::Escape});
        w.settle();
        QTRY_VERIFY(!w.main->isVisible());
        w.main->RunRequest(TivCommandLine::Action::Show);
        w.settle();
        QVERIFY(w.main->isVisible());
        QCOMPARE(w.main->pos(), expected);
    }

    // A click or another key ends a move where the panel is; the other key does what it does.
    void moveEndsOnOtherInput() {
        Window w;
        QVERIFY(w.open(Page::Settings));
        QVERIFY(w.tabTo(QStringLiteral("Slider:Durée d'affichage après une conversion")));
        const QPoint start = w.main->pos();
        press(Qt::Key_F7, Qt::AltModifier);
        press(Qt::Key_Down);
        press(Qt::Key_Tab);
        QVERIFY(!w.main->movingByKeyboard());
        QCOMPARE(w.main->pos(), start + QPoint(0, 10));
        QCOMPARE(describe(focused()), QStringLiteral("Button:Aide sur les textes prédéfinis"));

        press(Qt::Key_F7, Qt::AltModifier);
        QVERIFY(w.main->movingByKeyboard());
        QTest::mouseClick(w.main.get(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 100));
        QVERIFY(!w.main->movingByKeyboard());
        press(Qt::Key_Down);
        QCOMPARE(w.main->pos(), start + QPoint(0, 10));
    }

    // A page change that takes the focused control away puts the focus on the first control of
    // the page shown (the window itself on a page without controls), never on the quit button
    // beside the hidden page panel, not even while the panel's height changes.
    void focusFollowsPageChange_data() {
        QTest::addColumn<Page>("page");
        QTest::addColumn<QString>("control"); // focused before the change
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("expected"); // empty: the window itself
        const QString slider = QStringLiteral("Slider:Durée d'affichage après une conversion");
        const QString keys = QStringLiteral("ComboBox:Sélection de la combinaison des touches");
        const QString link = QStringLiteral("StaticText:www.morvanesoftware.com");
        QTest::newRow("settings to about, by the menu")
            << Page::Settings << slider << "About" << link;
        QTest::newRow("settings to the buttons, by a request")
            << Page::Settings << QStringLiteral("EditableText:Texte par défaut") << "Texts"
            << QStringLiteral("Button:Mail body EN");
        QTest::newRow("buttons to settings, by Ctrl+comma")
            << Page::Buttons << QStringLiteral("Button:Six") << "Ctrl+," << keys;
        QTest::newRow("about to settings, by Ctrl+comma")
            << Page::About << link << "Ctrl+," << keys;
        QTest::newRow("buttons to the text, by a text's button")
            << Page::Buttons << QStringLiteral("Button:Onze") << "Space"
            << QStringLiteral("StaticText:onze");
        QTest::newRow("text to the information, after the notice")
            << Page::Text << QStringLiteral("Button:Vider le presse-papiers") << "notice"
            << QString();
    }

    void focusFollowsPageChange() {
        QFETCH(Page, page);
        QFETCH(QString, control);
        QFETCH(QString, change);
        QFETCH(QString, expected);
        Window w;
        QVERIFY(w.open(page));
        QVERIFY(w.tabTo(control));
        WindowParts parts(*w.main);
        if (change == QLatin1String("About"))
            parts.menu->MenuAbout->trigger();
        else if (change == QLatin1String("Texts"))
            w.main->RunRequest(TivCommandLine::Action::Texts);
        else if (change == QLatin1String("Ctrl+,"))
            press(Qt::Key_Comma, Qt::ControlModifier);
        else if (change == QLatin1String("Space"))
            press(Qt::Key_Space);
        else if (change == QLatin1String("notice")) {
            press(Qt::Key_Space);
            fire(parts.noticeClock);
        }
        QVERIFY(focused() != parts.quitButton);
        w.settle();
        QVERIFY(parts.pages->isVisible());
        if (expected.isEmpty())
            QCOMPARE(focused(), w.main.get());
        else
            QCOMPARE(describe(focused()), expected);
        // Tab goes on from there through the window as usual.
        press(Qt::Key_Tab);
        QVERIFY(focused() != w.main.get());
    }

    // The focus rings are drawings of the focus, not controls: a screen reader meets none of
    // them in the window's tree (where each would be an empty, nameless node), shown or hidden;
    // the control itself is there, focused.
    void focusRingsAreNotInTheAccessibleTree_data() {
        QTest::addColumn<Page>("page");
        QTest::addColumn<QString>("control"); // reached with Tab: its ring shows
        QTest::newRow("information") << Page::Information << QStringLiteral("Button:Réglages");
        QTest::newRow("settings, a case") << Page::Settings << QStringLiteral("RadioButton:Non");
        QTest::newRow("settings, the list")
            << Page::Settings << QStringLiteral("Tree:Configuration des textes prédéfinis");
        QTest::newRow("text") << Page::Text << QStringLiteral("Button:Vider le presse-papiers");
        QTest::newRow("about") << Page::About
                               << QStringLiteral("StaticText:www.morvanesoftware.com");
        QTest::newRow("buttons") << Page::Buttons << QStringLiteral("Button:Six");
    }

    void focusRingsAreNotInTheAccessibleTree() {
        QFETCH(Page, page);
        QFETCH(QString, control);
        Window w;
        QVERIFY(w.open(page));
        QVERIFY(w.tabTo(control));
        const TivFocusMark *ring = TivFocusMark::of(focused());
        QVERIFY(ring && ring->isVisible());

        QList<QAccessibleInterface *> nodes;
        collectTree(QAccessible::queryAccessibleInterface(w.main.get()), nodes);
        bool controlFound = false;
        for (QAccessibleInterface *node : nodes) {
            QObject *object = node->object();
            const QString what = object ? QString::fromLatin1(object->metaObject()->className()) +
                                              u' ' + object->objectName()
                                        : QStringLiteral("(no object)");
            QVERIFY2(!qobject_cast<TivFocusMark *>(object), qPrintable(what));
            controlFound = controlFound || (object == focused() && node->state().focused);
        }
        QVERIFY(controlFound);
    }

    // On every page a screen reader meets no nameless node that tells something: each control,
    // text and picture it can reach has a name. Nameless are only the separators (the lines and
    // boxes that set parts of a page apart) and the containers that hold named nodes. The
    // pictures are named by what they show, in the interface's language.
    void everyShownNodeIsNamed_data() {
        QTest::addColumn<Page>("page");
        QTest::addColumn<QStringList>("pictures"); // "Graphic:name", the shown page's
        QTest::newRow("information")
            << Page::Information << QStringList{QStringLiteral("Graphic:ctrl+shift")};
        QTest::newRow("settings") << Page::Settings << QStringList{};
        QTest::newRow("text") << Page::Text << QStringList{};
        QTest::newRow("about") << Page::About << QStringList{QStringLiteral("Graphic:Tiv Purlex")};
        QTest::newRow("buttons") << Page::Buttons << QStringList{};
    }

    void everyShownNodeIsNamed() {
        QFETCH(Page, page);
        QFETCH(QStringList, pictures);
        Window w;
        QVERIFY(w.open(page));
        QList<QAccessibleInterface *> nodes;
        collectTree(QAccessible::queryAccessibleInterface(w.main.get()), nodes);
        QStringList met;
        int separators = 0;
        for (QAccessibleInterface *node : nodes) {
            if (node->state().invisible)
                continue;
            QObject *object = node->object();
            const QString what = nodeName(node);
            const QString name = node->text(QAccessible::Name);
            if (node->role() == QAccessible::Graphic)
                met << QStringLiteral("Graphic:") + name;
            if (node->role() == QAccessible::Separator) {
                ++separators;
                QVERIFY2(node->childCount() == 0 && !node->state().focusable, qPrintable(what));
                continue;
            }
            // Qt's own parts of the text area: the scroll bars, read by their value, and the
            // viewport the text is drawn on (the area itself has the name and the text).
            if (!name.trimmed().isEmpty() || node->role() == QAccessible::ScrollBar ||
                (object && object->objectName() == u"qt_scrollarea_viewport"))
                continue;
            // A nameless container: nothing to read of its own, and not a stop of the focus.
            QVERIFY2(node->childCount() > 0, qPrintable(what));
            QVERIFY2(!node->state().focusable, qPrintable(what));
        }
        QCOMPARE(met, pictures);
        // The settings page's frame and the line across it.
        QCOMPARE(separators, page == Page::Settings ? 2 : 0);
    }

    // Each control's keys do what its click does, and what the settings page shows is what the
    // window saves.
    void keysWorkEachControl() {
        Window w;
        QVERIFY(w.open(Page::Settings));
        const Settings before = w.main->settings();
        QVERIFY(!before.automatic);
        QCOMPARE(before.displayTime, 5);

        // The switch: Space.
        QVERIFY(
            w.tabTo(QStringLiteral("CheckBox:Convertir automatiquement tous les textes copiés")));
        press(Qt::Key_Space);
        QVERIFY(w.main->settings().automatic);
        // The case choice: the arrows move the choice along the row.
        QVERIFY(w.tabTo(QStringLiteral("RadioButton:Non")));
        press(Qt::Key_Right);
        QCOMPARE(describe(focused()), QStringLiteral("RadioButton:MAJUSCULE"));
        QCOMPARE(w.main->settings().caseMode, TivCaseMode::Upper);
        // The slider: one step per arrow, Page Up a tenth of the travel, Home and End the ends;
        // the time read out follows.
        QVERIFY(w.tabTo(QStringLiteral("Slider:Durée d'affichage après une conversion")));
        QAccessibleInterface *slider = QAccessible::queryAccessibleInterface(focused());
        press(Qt::Key_Right);
        QCOMPARE(w.main->settings().displayTime, 6);
        QCOMPARE(slider->text(QAccessible::Value), QStringLiteral("1,50 sec"));
        press(Qt::Key_End);
        QCOMPARE(w.main->settings().displayTime, 20);
        press(Qt::Key_Home);
        QCOMPARE(w.main->settings().displayTime, 1);
        press(Qt::Key_PageUp);
        QCOMPARE(w.main->settings().displayTime, 2);
        // The pop-up: the arrows choose another combination.
        QVERIFY(w.tabTo(QStringLiteral("ComboBox:Sélection de la combinaison des touches")));
        const TivKeyCombination keys = w.main->settings().keys;
        press(Qt::Key_Down);
        QVERIFY(w.main->settings().keys != keys);
        // The list: F2 renames the selected row in place.
        QVERIFY(w.tabTo(QStringLiteral("Tree:Configuration des textes prédéfinis")));
        press(Qt::Key_F2);
        QVERIFY(qobject_cast<QLineEdit *>(focused()));
        QCOMPARE(qobject_cast<QLineEdit *>(focused())->text(), QStringLiteral("Mail body EN"));
        press(Qt::Key_Escape);
        // ... and Alt+Down moves it one place down, as a drag does: the texts follow their rows.
        press(Qt::Key_Down, Qt::AltModifier);
        fire(WindowParts(*w.main).orderStoreClock);
        QCOMPARE(TivRecords::ReadSlot(1).name, QStringLiteral("Mail-Nachricht DE"));
        QCOMPARE(TivRecords::ReadSlot(2).name, QStringLiteral("Mail body EN"));
        press(Qt::Key_Up, Qt::AltModifier);
        press(Qt::Key_Up, Qt::AltModifier);
        fire(WindowParts(*w.main).orderStoreClock);
        QCOMPARE(TivRecords::ReadSlot(1).name, QStringLiteral("Mail body EN"));
        // The header's icons: Space and Enter, as a click.
        QVERIFY(w.tabTo(QStringLiteral("Button:A propos de Tiv Purlex")));
        press(Qt::Key_Enter);
        QVERIFY(QAccessible::queryAccessibleInterface(focused())->state().checked);
        QVERIFY(w.tabTo(QStringLiteral("StaticText:www.morvanesoftware.com")));
        press(Qt::Key_Return);
        QCOMPARE(w.opened, TivAboutPage::ProductPage);
        QVERIFY(w.tabTo(QStringLiteral("Button:Textes prédéfinis")));
        press(Qt::Key_Space);
        // A predefined text's button: Space puts its text on the clipboard and shows it.
        QVERIFY(w.tabTo(QStringLiteral("Button:Six")));
        press(Qt::Key_Space);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("six"));
        // The clear button on the text page: Space empties the clipboard.
        QVERIFY(w.tabTo(QStringLiteral("Button:Vider le presse-papiers")));
        press(Qt::Key_Space);
        QVERIFY(QGuiApplication::clipboard()->text().isEmpty());

        // The settings chosen with the keys are the ones saved.
        QVERIFY(w.tabTo(QStringLiteral("Button:Quitter l'application")));
        press(Qt::Key_Space);
        QTRY_VERIFY(!w.main->isVisible());
        QCOMPARE(TivConfig::Value("SwitchCopy").toBool(), true);
        QCOMPARE(TivConfig::Value("ShowTime").toInt(), 2);
        QCOMPARE(TivConfig::Value("ConvertCase").toInt(), 1);
    }
};

QTEST_MAIN(TestTivKeyboard)
#include "tst_tivkeyboard.moc"

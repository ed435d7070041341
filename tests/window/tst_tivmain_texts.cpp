// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/tivconfig.h"
#include "config/tivsettings.h"
#include "controls/tivcolor.h"
#include "controls/tiviconbutton.h"
#include "controls/tivtextcanvas.h"
#include "controls/tivtimer.h"
#include "platform/dummy/tivdummyplatform.h"
#include "strings/tivstrings.h"
#include "texts/tivrecords.h"
#include "window/tivexacttext.h"
#include "window/tivlistbox.h"
#include "window/tivlistboxdelegate.h"
#include "window/tivmain.h"
#include "window/tivpagepanel.h"
#include "windowtest_helper.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeySequence>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString English = TivRecords::Defaults()[0].text;
const QString German = TivRecords::Defaults()[1].text;

QString base64(const QString &text) {
    return QString::fromLatin1(text.toUtf8().toBase64());
}

// The stored value of every slot, "<absent>" for a slot without a key.
QStringList slotValues() {
    QStringList values;
    for (int n = 1; n <= TivRecords::SlotCount; ++n) {
        const QString key = TivRecords::KeyOfSlot(n);
        values << (TivConfig::HasKey(key) ? TivConfig::Value(key).toString()
                                          : QStringLiteral("<absent>"));
    }
    return values;
}

// Types text into a widget key by key; unlike QTest::keyClicks it takes any characters.
void typeText(QWidget *widget, const QString &text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

QString stored(int slot) {
    return TivConfig::Value(TivRecords::KeyOfSlot(slot)).toString();
}

// A text with its special characters spelled out, for readable failures.
QString visible(const QString &text) {
    QString shown;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\r':
            shown += QStringLiteral("<CR>");
            break;
        case u'\n':
            shown += QStringLiteral("<LF>");
            break;
        case 0x00A0:
            shown += QStringLiteral("<NBSP>");
            break;
        case 0x2028:
            shown += QStringLiteral("<LS>");
            break;
        case 0x2029:
            shown += QStringLiteral("<PS>");
            break;
        default:
            shown += c.unicode() < 0x20 || (c.unicode() >= 0xFDD0 && c.unicode() <= 0xFDEF)
                         ? QStringLiteral("<U+%1>").arg(c.unicode(), 4, 16, QLatin1Char('0'))
                         : QString(c);
        }
    }
    return shown;
}
} // namespace

// The button page, the clear button and the predefined text editor of the window, on the
// offscreen platform with a fresh store holding the defaults.
class TestTivMainTexts : public QObject {
    Q_OBJECT
    WindowTestStore store;
    std::unique_ptr<Main> main;
    // The window's insides that the checks below reach.
    WindowParts ui() const { return WindowParts(*main); }

    QString configFile() const { return store.configFile(); }

    void finishAnimations() {
        runToEnd(ui().heightClock);
        runToEnd(ui().fadeClock);
    }

    void showPage(TivPage page) {
        ui().pages->setValue(page);
        finishAnimations();
        QCOMPARE(ui().pages->Value(), page);
    }

    TivListBox *list() const { return ui().editor->list(); }
    QTreeWidgetItem *row(int r) const { return ui().editor->list()->topLevelItem(r); }

    // The point of a row's cell in the list's viewport.
    QPoint cellCentre(int r, int column) const {
        return list()->visualItemRect(row(r)).center() +
               QPoint(column == 0 ? -list()->columnWidth(1) / 2 : list()->columnWidth(0) / 2, 0);
    }

    static void putOnClipboard(const QString &plain, const QString &html) {
        auto *data = new QMimeData;
        data->setText(plain);
        data->setHtml(html);
        QGuiApplication::clipboard()->setMimeData(data);
    }

    // The clipboard holds exactly text, as plain text and nothing else.
    static void verifyPlainClipboard(const QString &text) {
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        QCOMPARE(data->text().toUtf8(), text.toUtf8());
        QVERIFY2(!data->hasHtml(), "a rich format survived on the clipboard");
        QCOMPARE(data->formats(), QStringList{QStringLiteral("text/plain")});
    }

private slots:
    void init() {
        store.Prepare();
        main = WindowTestStore::OpenWindow();
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        finishAnimations();
    }

    void cleanup() { main.reset(); }

    // ---- Button page ----

    void defaultButtons() {
        showPage(TivPage::Buttons);
        const QStringList names{QStringLiteral("Mail body EN"), QStringLiteral("Mail-Nachricht DE"),
                                QStringLiteral("Corps de courrier FR")};
        for (int i = 0; i < 15; ++i) {
            QCOMPARE(ui().buttonPage->button(i)->text(), i < 3 ? names[i] : QString());
            QCOMPARE(ui().buttonPage->button(i)->isEnabled(), i < 3);
        }
    }

    void buttonFromRecord_data() {
        QTest::addColumn<QVariant>("value"); // stored in slot 5; invalid: key absent
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("enabled");
        auto rec = [](const QString &name, const QString &text) {
            return QVariant(TivRecords::Encode(name, text));
        };
        QTest::newRow("absent key") << QVariant() << QString() << false;
        QTest::newRow("present, empty value") << QVariant(QString()) << QString() << false;
        QTest::newRow("empty record") << QVariant(QStringLiteral("|")) << QString() << false;
        QTest::newRow("text of three spaces")
            << rec(QStringLiteral("Spaces"), QStringLiteral("   ")) << "Spaces" << false;
        QTest::newRow("white space of all kinds")
            << rec(QStringLiteral("Blank"), QStringLiteral(" \t\n\r\n ")) << "Blank" << false;
        QTest::newRow("one visible character among spaces")
            << rec(QStringLiteral("Dot"), QStringLiteral("   .   ")) << "Dot" << true;
        QTest::newRow("empty name, some text")
            << rec(QString(), QStringLiteral("Hi")) << QString() << true;
        QTest::newRow("name kept untrimmed")
            << rec(QStringLiteral("  Padded  "), QStringLiteral("x")) << "  Padded  " << true;
        QTest::newRow("accented name")
            << rec(QStringLiteral("Gr\u00fc\u00dfe"), QStringLiteral("x")) << "Gr\u00fc\u00dfe"
            << true;
        QTest::newRow("value without bar: name only")
            << QVariant(base64(QStringLiteral("Solo"))) << "Solo" << false;
        // A "&" is shown as it is: the caption holds it doubled so that it is no shortcut.
        QTest::newRow("ampersand")
            << rec(QStringLiteral("Tom & Jerry"), QStringLiteral("x")) << "Tom && Jerry" << true;
    }

    void buttonFromRecord() {
        QFETCH(QVariant, value);
        QFETCH(QString, caption);
        QFETCH(bool, enabled);
        if (value.isValid())
            TivConfig::setValue(TivRecords::KeyOfSlot(5), value);
        showPage(TivPage::Buttons);
        QPushButton *button = ui().buttonPage->button(4);
        QCOMPARE(button->text(), caption);
        QCOMPARE(button->isEnabled(), enabled);
        QVERIFY(QKeySequence::mnemonic(button->text()).isEmpty());
        // The neighbours are untouched.
        QVERIFY(!ui().buttonPage->button(3)->isEnabled());
        QVERIFY(!ui().buttonPage->button(5)->isEnabled());
    }

    void clickPutsTextOnClipboard_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("German default") << 1 << QStringLiteral("Mail-Nachricht DE") << German;
        QTest::newRow("empty name") << 7 << QString() << QStringLiteral("Nur Text\n");
        QTest::newRow("accents and line ends, untrimmed")
            << 14 << QStringLiteral("\u00c9t\u00e9")
            << QStringLiteral("  \u00e9l\u00e8ve\n\n\tfin  \n");
    }

    void clickPutsTextOnClipboard() {
        QFETCH(int, index);
        QFETCH(QString, name);
        QFETCH(QString, text);
        if (index >= 3)
            TivConfig::setValue(TivRecords::KeyOfSlot(index + 1), TivRecords::Encode(name, text));
        putOnClipboard(QStringLiteral("before"), QStringLiteral("<b>before</b>"));
        showPage(TivPage::Buttons);
        QPushButton *button = ui().buttonPage->button(index);
        QCOMPARE(button->text(), name);
        QVERIFY(button->isEnabled());

        QTest::mouseClick(button, Qt::LeftButton);
        verifyPlainClipboard(text);
        QCOMPARE(ui().textPage->canvas()->Value(), text);
        QCOMPARE(ui().pages->Value(), TivPage::Text);
        // The click leaves the window as it is: no hide countdown, no fade.
        QCOMPARE(ui().countdownClock->Mode(), TivTimerMode::Off);
        QCOMPARE(ui().fadeClock->Mode(), TivTimerMode::Off);
        QCOMPARE(main->panel().opacity(), 1.0);
        finishAnimations();
        QCOMPARE(main->height(), 200);
    }

    void clickOnSlotWithoutKey() {
        // A slot whose key is absent at the moment of the click gives an empty text.
        putOnClipboard(QStringLiteral("before"), QStringLiteral("<b>before</b>"));
        showPage(TivPage::Buttons);
        emit ui().buttonPage->textChosen(8);
        verifyPlainClipboard(QString());
        QCOMPARE(ui().textPage->canvas()->Value(), QString());
        QCOMPARE(ui().pages->Value(), TivPage::Text);
    }

    void captionsRefreshOnlyOnEntry() {
        // Renamed in the editor: the button page shows it when it is entered.
        showPage(TivPage::Settings);
        list()->SelectRow(4);
        row(4)->setText(1, QStringLiteral("Renamed"));
        QCOMPARE(stored(5), TivRecords::Encode(QStringLiteral("Renamed"), QString()));
        showPage(TivPage::Buttons);
        QCOMPARE(ui().buttonPage->button(4)->text(), QStringLiteral("Renamed"));
        QVERIFY(!ui().buttonPage->button(4)->isEnabled());

        // A change while the page stays open shows only the next time it is entered.
        TivConfig::setValue(TivRecords::KeyOfSlot(5),
                            TivRecords::Encode(QStringLiteral("Later"), QStringLiteral("t")));
        QCOMPARE(ui().buttonPage->button(4)->text(), QStringLiteral("Renamed"));
        showPage(TivPage::Information);
        showPage(TivPage::Buttons);
        QCOMPARE(ui().buttonPage->button(4)->text(), QStringLiteral("Later"));
        QVERIFY(ui().buttonPage->button(4)->isEnabled());
    }

    void deleteButton() {
        putOnClipboard(QStringLiteral("secret"), QStringLiteral("<b>secret</b>"));
        showPage(TivPage::Text);
        QVERIFY(main->movableByBackground());
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(ui().textPage->clearButton(), &enter);
        QVERIFY(!main->movableByBackground());
        QTest::mouseClick(ui().textPage->clearButton(), Qt::LeftButton, {}, QPoint(8, 8));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(ui().textPage->clearButton(), &leave);
        QVERIFY(main->movableByBackground());

        verifyPlainClipboard(QString());
        const QString pad(10, QLatin1Char(' '));
        QCOMPARE(ui().textPage->canvas()->Value(), pad + Cons_Deleted() + pad);
        QCOMPARE(ui().pages->Value(), TivPage::Text);
        QCOMPARE(ui().noticeClock->Mode(), TivTimerMode::Once);
        QCOMPARE(ui().noticeClock->Period(), 2000);
        QCOMPARE(ui().countdownClock->Mode(), TivTimerMode::Off);

        fire(ui().noticeClock);
        QCOMPARE(ui().textPage->canvas()->Value(), QString());
        QCOMPARE(ui().pages->Value(), TivPage::Information);
        QCOMPARE(ui().noticeClock->Mode(), TivTimerMode::Off);
    }

    // ---- Editor ----

    void listControl() {
        TivListBox *l = list();
        QCOMPARE(l->columnCount(), 2);
        QCOMPARE(l->headerItem()->text(0), QStringLiteral("N\u00b0"));
        QCOMPARE(l->headerItem()->text(1), Cons_ButtonName());
        QVERIFY(!l->isHeaderHidden());
        QCOMPARE(l->columnWidth(0), 40);
        QCOMPARE(l->header()->sectionResizeMode(0), QHeaderView::Fixed);
        QCOMPARE(l->header()->sectionResizeMode(1), QHeaderView::Stretch);
        QVERIFY(!l->isSortingEnabled());
        QVERIFY(!l->header()->sectionsClickable());
        QCOMPARE(l->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(l->dragDropMode(), QAbstractItemView::InternalMove);
        QVERIFY(!l->showDropIndicator());
        QCOMPARE(l->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QCOMPARE(l->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(l->frameShape() != QFrame::NoFrame);
        // Dropped rows land between rows, never inside one.
        QVERIFY(l->invisibleRootItem()->flags() & Qt::ItemIsDropEnabled);
        showPage(TivPage::Settings);
        for (int r = 0; r < l->RowCount(); ++r) {
            QVERIFY(!(row(r)->flags() & Qt::ItemIsDropEnabled));
            QVERIFY(row(r)->flags() & Qt::ItemIsEditable);
            QVERIFY(row(r)->flags() & Qt::ItemIsDragEnabled);
        }
        QVERIFY(qobject_cast<TivListBoxDelegate *>(l->itemDelegate()));
    }

    void editorWithDefaults() {
        const QStringList before = slotValues();
        showPage(TivPage::Settings);
        QCOMPARE(main->height(), 400);
        QCOMPARE(list()->RowCount(), 15);
        for (int r = 0; r < 15; ++r) {
            QCOMPARE(row(r)->text(0), QString());
            QCOMPARE(TivListBoxDelegate::CellText(list()->model()->index(r, 0)),
                     QString::number(r + 1));
            QCOMPARE(row(r)->text(1), r < 3 ? TivRecords::Defaults()[r].name : QString());
            QCOMPARE(list()->Tag(r),
                     r < 3 ? QVariant(TivRecords::Encode(TivRecords::Defaults()[r].name,
                                                         TivRecords::Defaults()[r].text))
                           : QVariant());
        }
        QCOMPARE(list()->SelectedRow(), 0);
        QCOMPARE(ui().editor->textArea()->toPlainText(), English);
        QVERIFY(ui().editor->textArea()->isEnabled());

        // Looking at the rows changes nothing in the store: slots without a key stay absent.
        for (int r = 0; r < 15; ++r) {
            list()->SelectRow(r);
            QCOMPARE(ui().editor->textArea()->toPlainText(),
                     r < 3 ? TivRecords::Defaults()[r].text : QString());
        }
        QCOMPARE(slotValues(), before);
    }

    void listKeepsHandEditedValues() {
        // Values that no editor wrote are shown as readers see them and kept as they are.
        TivConfig::setValue(TivRecords::KeyOfSlot(4), QStringLiteral("|"));
        TivConfig::setValue(TivRecords::KeyOfSlot(6), base64(QStringLiteral("N")) + "|" +
                                                          base64(QStringLiteral("T")) + "|" +
                                                          base64(QStringLiteral("rest")));
        TivConfig::setValue(TivRecords::KeyOfSlot(7), QString());
        const QStringList before = slotValues();
        showPage(TivPage::Settings);
        QCOMPARE(row(5)->text(1), QStringLiteral("N"));
        list()->SelectRow(5);
        QCOMPARE(ui().editor->textArea()->toPlainText(), QStringLiteral("T"));
        list()->SelectRow(6);
        QCOMPARE(ui().editor->textArea()->toPlainText(), QString());
        QCOMPARE(list()->Tag(6), QVariant(QString()));
        QCOMPARE(slotValues(), before);
    }

    void typingStoresRecord() {
        showPage(TivPage::Settings);
        list()->SelectRow(4);
        QCOMPARE(ui().editor->textArea()->toPlainText(), QString());
        QVERIFY(!TivConfig::HasKey(TivRecords::KeyOfSlot(5)));
        ui().editor->textArea()->setFocus();
        QTest::keyClicks(ui().editor->textArea(), QStringLiteral("x"));
        const QString expected = QStringLiteral("|") + base64(QStringLiteral("x"));
        QCOMPARE(stored(5), expected);
        QCOMPARE(list()->Tag(4), QVariant(expected));
        QTest::keyClick(ui().editor->textArea(), Qt::Key_Return);
        QTest::keyClicks(ui().editor->textArea(), QStringLiteral("y"));
        QCOMPARE(stored(5), TivRecords::Encode(QString(), QStringLiteral("x\ny")));
        QCOMPARE(list()->Tag(4), QVariant(stored(5)));

        // Typing in row 1 rewrites the whole record with its name.
        list()->SelectRow(0);
        QTextCursor cursor = ui().editor->textArea()->textCursor();
        cursor.movePosition(QTextCursor::End);
        ui().editor->textArea()->setTextCursor(cursor);
        QTest::keyClicks(ui().editor->textArea(), QStringLiteral("!"));
        QCOMPARE(stored(1), TivRecords::Encode(QStringLiteral("Mail body EN"), English + "!"));

        showPage(TivPage::Buttons);
        QCOMPARE(ui().buttonPage->button(4)->text(), QString());
        QVERIFY(ui().buttonPage->button(4)->isEnabled());
    }

    // What the user sees and typed is stored: the characters a text document changes on its
    // own (non-breaking spaces, line and paragraph separators, CR and CRLF line ends) stay as
    // they came from the file wherever the user left them alone.
    void editKeepsTheTextsCharacters_data() {
        QTest::addColumn<QString>("original");
        QTest::addColumn<int>("position");     // where the cursor goes, -1: the end
        QTest::addColumn<QString>("edit");     // keys: a text, or "<BS>", "<DEL>", "<RET>"
        QTest::addColumn<QString>("expected"); // the stored text afterwards

        const QString nbsp = QStringLiteral("Prix\u00a0: 10\u00a0\u20ac");
        QTest::newRow("non-breaking spaces, a letter typed and erased")
            << nbsp << -1 << "x<BS>" << nbsp;
        QTest::newRow("non-breaking spaces, a letter typed")
            << nbsp << 4 << "!" << QStringLiteral("Prix!\u00a0: 10\u00a0\u20ac");
        const QString separators = QStringLiteral("one\u2028two\u2029three");
        QTest::newRow("line and paragraph separators, typed and erased")
            << separators << -1 << "x<BS>" << separators;
        QTest::newRow("line and paragraph separators, a letter typed in")
            << separators << 5 << "-" << QStringLiteral("one\u2028t-wo\u2029three");
        const QString crlf = QStringLiteral("Dear all,\r\n\r\nregards\r\nAnn");
        QTest::newRow("CRLF, typed and erased") << crlf << 3 << "y<BS>" << crlf;
        QTest::newRow("CRLF, a line typed takes CRLF")
            << crlf << -1 << "<RET>PS" << QStringLiteral("Dear all,\r\n\r\nregards\r\nAnn\r\nPS");
        QTest::newRow("CRLF, one line end erased keeps the others")
            << crlf << 10 << "<BS>" << QStringLiteral("Dear all,\r\nregards\r\nAnn");
        QTest::newRow("CRLF, a line end erased forward")
            << crlf << 9 << "<DEL>" << QStringLiteral("Dear all,\r\nregards\r\nAnn");
        const QString cr = QStringLiteral("a\rb\rc");
        QTest::newRow("CR line ends, a letter typed")
            << cr << 2 << "X" << QStringLiteral("a\rXb\rc");
        QTest::newRow("CR line ends, a line typed takes CR")
            << cr << 1 << "<RET>" << QStringLiteral("a\r\rb\rc");
        const QString mixed = QStringLiteral("a\r\nb\nc\rd\u2029e\n");
        QTest::newRow("mixed line ends, typed and erased in the middle")
            << mixed << 5 << "zz<BS><BS>" << mixed;
        QTest::newRow("mixed line ends, a letter typed at the end")
            << mixed << -1 << "f" << QStringLiteral("a\r\nb\nc\rd\u2029e\nf");
        QTest::newRow("mixed line ends, a new line takes the first kind")
            << mixed << 1 << "<RET>" << QStringLiteral("a\r\n\r\nb\nc\rd\u2029e\n");
        QTest::newRow("text without line ends, a new line takes LF")
            << QStringLiteral("ab") << 1 << "<RET>" << QStringLiteral("a\nb");
        const QString markers = QStringLiteral("a\ufdd0b\ufdd1c");
        QTest::newRow("frame markers, typed and erased") << markers << 1 << "q<BS>" << markers;
        const QString controls = QStringLiteral("tab\there\u000bvt\u000cff\ufffcobj");
        QTest::newRow("tabs and other controls, typed and erased")
            << controls << -1 << "x<BS>" << controls;
    }

    void editKeepsTheTextsCharacters() {
        QFETCH(QString, original);
        QFETCH(int, position);
        QFETCH(QString, edit);
        QFETCH(QString, expected);
        const QString name = QStringLiteral("Name");
        TivConfig::setValue(TivRecords::KeyOfSlot(5), TivRecords::Encode(name, original));
        showPage(TivPage::Settings);
        list()->SelectRow(4);
        QCOMPARE(visible(ui().editor->exactText()->text()), visible(original));

        QTextCursor cursor = ui().editor->textArea()->textCursor();
        if (position < 0)
            cursor.movePosition(QTextCursor::End);
        else
            cursor.setPosition(position);
        ui().editor->textArea()->setTextCursor(cursor);
        ui().editor->textArea()->setFocus();
        QString keys = edit;
        while (!keys.isEmpty()) {
            if (keys.startsWith(QStringLiteral("<BS>"))) {
                QTest::keyClick(ui().editor->textArea(), Qt::Key_Backspace);
                keys.remove(0, 4);
            } else if (keys.startsWith(QStringLiteral("<DEL>"))) {
                QTest::keyClick(ui().editor->textArea(), Qt::Key_Delete);
                keys.remove(0, 5);
            } else if (keys.startsWith(QStringLiteral("<RET>"))) {
                QTest::keyClick(ui().editor->textArea(), Qt::Key_Return);
                keys.remove(0, 5);
            } else {
                typeText(ui().editor->textArea(), keys.left(1));
                keys.remove(0, 1);
            }
        }
        QCOMPARE(visible(TivRecords::ReadSlot(5).text), visible(expected));
        QCOMPARE(TivRecords::ReadSlot(5).name, name);
        QCOMPARE(list()->Tag(4), QVariant(stored(5)));

        // Back on the row, the text is shown again and a further edit keeps it.
        list()->SelectRow(0);
        list()->SelectRow(4);
        QCOMPARE(visible(ui().editor->exactText()->text()), visible(expected));
        cursor = ui().editor->textArea()->textCursor();
        cursor.movePosition(QTextCursor::End);
        ui().editor->textArea()->setTextCursor(cursor);
        typeText(ui().editor->textArea(), QStringLiteral("."));
        QCOMPARE(visible(TivRecords::ReadSlot(5).text), visible(expected + u'.'));
    }

    // Undo and redo give back the text with its own characters.
    void undoGivesBackTheOriginalCharacters() {
        const QString original = QStringLiteral("a\u00a0b\r\nc\u2028d\re");
        TivConfig::setValue(TivRecords::KeyOfSlot(5), TivRecords::Encode(QString(), original));
        showPage(TivPage::Settings);
        list()->SelectRow(4);
        ui().editor->textArea()->selectAll();
        typeText(ui().editor->textArea(), QStringLiteral("new"));
        QCOMPARE(TivRecords::ReadSlot(5).text, QStringLiteral("new"));
        while (ui().editor->textArea()->document()->isUndoAvailable())
            ui().editor->textArea()->undo();
        QCOMPARE(visible(TivRecords::ReadSlot(5).text), visible(original));
        while (ui().editor->textArea()->document()->isRedoAvailable())
            ui().editor->textArea()->redo();
        QCOMPARE(visible(TivRecords::ReadSlot(5).text), QStringLiteral("new"));
        ui().editor->textArea()->undo();
        QCOMPARE(visible(TivRecords::ReadSlot(5).text), visible(original));
    }

    // Whatever the user does, the stored text is what the editor shows: the same characters,
    // with a line end wherever the editor shows a paragraph break.
    void randomEditsKeepTheStoreInStepWithTheEditor() {
        const QString original = QStringLiteral("a\r\nb\u00a0c\rd\ne\u2028f\u2029g\r\n\r\nh");
        TivConfig::setValue(TivRecords::KeyOfSlot(5), TivRecords::Encode(QString(), original));
        showPage(TivPage::Settings);
        list()->SelectRow(4);
        QPlainTextEdit *editor = ui().editor->textArea();
        editor->setFocus();
        const auto shownAsStored = [](QString text) {
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\u2029"));
            text.replace(u'\r', u'\u2029');
            text.replace(u'\n', u'\u2029');
            return text;
        };
        const QString typed[] = {QStringLiteral("x"), QStringLiteral("\u00a0"),
                                 QStringLiteral("\u2028"), QStringLiteral("\u00e9")};
        QRandomGenerator generator(20240611);
        for (int step = 0; step < 400; ++step) {
            QTextCursor cursor = editor->textCursor();
            const int size = editor->document()->characterCount() - 1;
            cursor.setPosition(generator.bounded(size + 1));
            if (generator.bounded(4) == 0)
                cursor.setPosition(generator.bounded(size + 1), QTextCursor::KeepAnchor);
            editor->setTextCursor(cursor);
            switch (generator.bounded(8)) {
            case 0:
                QTest::keyClick(editor, Qt::Key_Return);
                break;
            case 1:
                QTest::keyClick(editor, Qt::Key_Backspace);
                break;
            case 2:
                QTest::keyClick(editor, Qt::Key_Delete);
                break;
            case 3:
                editor->insertPlainText(QStringLiteral("p\r\nq\rr"));
                break;
            case 4:
                editor->undo();
                break;
            case 5:
                editor->redo();
                break;
            default:
                typeText(editor, typed[generator.bounded(int(std::size(typed)))]);
                break;
            }
            const QString stored = TivRecords::ReadSlot(5).text;
            QCOMPARE(visible(shownAsStored(stored)), visible(editor->document()->toRawText()));
            QCOMPARE(visible(ui().editor->exactText()->text()), visible(stored));
        }
        while (editor->document()->isUndoAvailable())
            editor->undo();
        QCOMPARE(visible(TivRecords::ReadSlot(5).text), visible(original));
    }

    // A long text is stored after a pause in typing, and before anything reads or saves the
    // records: leaving the row, leaving the page, renaming, reordering, closing the window.
    void longTextEditIsStoredBeforeItIsRead_data() {
        QTest::addColumn<QString>("then");
        QTest::newRow("a pause in typing") << "pause";
        QTest::newRow("another row selected") << "row";
        QTest::newRow("the selection taken away") << "deselect";
        QTest::newRow("the button page shown") << "buttons";
        QTest::newRow("the row renamed") << "rename";
        QTest::newRow("the rows reordered") << "reorder";
        QTest::newRow("the window closed") << "close";
    }

    void longTextEditIsStoredBeforeItIsRead() {
        QFETCH(QString, then);
        // 1 MiB of lines with CRLF ends and non-breaking spaces.
        const QString line = QStringLiteral("Lorem\u00a0ipsum dolor sit amet, consectetur.\r\n");
        QString original;
        while (original.size() < 1024 * 1024)
            original += line;
        QVERIFY(original.size() > TivTextsEditor::AtOnceSize);
        TivConfig::setValue(TivRecords::KeyOfSlot(2),
                            TivRecords::Encode(QStringLiteral("Long"), original));
        showPage(TivPage::Settings);
        list()->SelectRow(1);
        QTextCursor cursor = ui().editor->textArea()->textCursor();
        cursor.setPosition(5);
        ui().editor->textArea()->setTextCursor(cursor);
        typeText(ui().editor->textArea(), QStringLiteral("XY"));
        QTest::keyClick(ui().editor->textArea(), Qt::Key_Backspace);
        QString expected = original;
        expected.insert(5, u'X');
        const QString name = then == u"rename" ? QStringLiteral("Renamed") : QStringLiteral("Long");

        if (then == u"pause") {
            QTRY_COMPARE(TivRecords::ReadSlot(2).text.size(), expected.size());
        } else if (then == u"row") {
            list()->SelectRow(0);
        } else if (then == u"deselect") {
            QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              cellCentre(1, 1));
            QCOMPARE(list()->SelectedRow(), -1);
        } else if (then == u"buttons") {
            showPage(TivPage::Buttons);
        } else if (then == u"rename") {
            row(1)->setText(1, name);
        } else if (then == u"reorder") {
            emit list()->DragReorderRows();
            list()->insertTopLevelItem(0, list()->takeTopLevelItem(1));
            fire(ui().orderStoreClock);
        } else if (then == u"close") {
            main->close();
            TivConfig::Reset();
            TivConfig::Init(configFile());
            TivConfig::Read();
        }
        const int slot = then == u"reorder" ? 1 : 2;
        QVERIFY(TivRecords::ReadSlot(slot).text == expected);
        QCOMPARE(TivRecords::ReadSlot(slot).name, name);
        if (then != u"close")
            QCOMPARE(list()->Tag(slot - 1), QVariant(stored(slot)));
    }

    void renameRow_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("commit of the cell") << "setText";
        QTest::newRow("editor, Return") << "editor";
        QTest::newRow("F2 on the number cell, Return") << "f2";
    }

    void renameRow() {
        QFETCH(QString, how);
        showPage(TivPage::Settings);
        list()->SelectRow(1);
        QCOMPARE(ui().editor->textArea()->toPlainText(), German);
        const QString name = QStringLiteral("Brief \u00e4\u00f6\u00fc");
        if (how == QLatin1String("setText")) {
            row(1)->setText(1, name);
        } else {
            if (how == QLatin1String("editor")) {
                list()->editItem(row(1), 1);
            } else {
                list()->setCurrentItem(row(1), 0);
                list()->setFocus();
                QTest::keyClick(list(), Qt::Key_F2);
            }
            auto *editor = list()->viewport()->findChild<QLineEdit *>();
            QVERIFY(editor);
            QCOMPARE(editor->text(), QStringLiteral("Mail-Nachricht DE"));
            editor->selectAll();
            typeText(editor, name);
            QTest::keyClick(editor, Qt::Key_Return);
        }
        const QString expected = TivRecords::Encode(name, German);
        QTRY_COMPARE(stored(2), expected); // the editor commits from the event loop
        QCOMPARE(list()->Tag(1), QVariant(expected));
        QCOMPARE(row(1)->text(0), QString());
        QCOMPARE(row(1)->text(1), name);
        QCOMPARE(ui().editor->textArea()->toPlainText(), German);
        // Only slot 2 changed.
        QCOMPARE(stored(1), TivRecords::Encode(TivRecords::Defaults()[0].name, English));
        QVERIFY(!TivConfig::HasKey(TivRecords::KeyOfSlot(4)));
    }

    void renameWithoutSelectionKeepsText() {
        // The keyboard can rename the current row after its selection was taken away; the text
        // area is empty then, and the row must keep its own text.
        showPage(TivPage::Settings);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          cellCentre(0, 1));
        QCOMPARE(list()->SelectedRow(), -1);
        row(0)->setText(1, QStringLiteral("Renamed"));
        QCOMPARE(stored(1), TivRecords::Encode(QStringLiteral("Renamed"), English));
    }

    void numberColumnIsNotEdited() {
        showPage(TivPage::Settings);
        const QStringList before = slotValues();
        row(3)->setText(0, QStringLiteral("99"));
        QCOMPARE(slotValues(), before);
        QVERIFY(!list()->itemDelegate()->createEditor(list()->viewport(), QStyleOptionViewItem(),
                                                      list()->model()->index(3, 0)));
    }

    void dragRowThreeToTop() {
        TivConfig::setValue(TivRecords::KeyOfSlot(6), QStringLiteral("|"));
        const QStringList old = slotValues();
        showPage(TivPage::Settings);
        list()->SelectRow(2);

        // What the list does on a drop: the signal, then the move of the row with its data.
        emit list()->DragReorderRows();
        QCOMPARE(ui().orderStoreClock->Mode(), TivTimerMode::Once);
        QTreeWidgetItem *moved = list()->takeTopLevelItem(2);
        list()->insertTopLevelItem(0, moved);
        QCOMPARE(slotValues(), old); // nothing is copied before the timer
        for (int r = 0; r < 15; ++r)
            QCOMPARE(TivListBoxDelegate::CellText(list()->model()->index(r, 0)),
                     QString::number(r + 1));

        fire(ui().orderStoreClock);
        QCOMPARE(ui().orderStoreClock->Mode(), TivTimerMode::Off);
        QCOMPARE(stored(1), old[2]);
        QCOMPARE(stored(2), old[0]);
        QCOMPARE(stored(3), old[1]);
        QCOMPARE(stored(6), QStringLiteral("|"));
        for (int n = 4; n <= 15; ++n) {
            const QString key = TivRecords::KeyOfSlot(n);
            QVERIFY2(TivConfig::HasKey(key), qPrintable(key));
            if (n != 6) {
                QCOMPARE(TivConfig::Value(key).typeId(), QMetaType::QString);
                QCOMPARE(stored(n), QString());
            }
        }
        for (int r = 0; r < 15; ++r)
            QCOMPARE(list()->Tag(r).toString(), stored(r + 1));

        showPage(TivPage::Buttons);
        QCOMPARE(ui().buttonPage->button(0)->text(), QStringLiteral("Corps de courrier FR"));
        QCOMPARE(ui().buttonPage->button(1)->text(), QStringLiteral("Mail body EN"));
        QCOMPARE(ui().buttonPage->button(2)->text(), QStringLiteral("Mail-Nachricht DE"));
        QVERIFY(!ui().buttonPage->button(3)->isEnabled());
    }

    void dragHandlerLeavesMoveToList() {
        // The editor moves no row itself: the list applies the move after the signal.
        QStringList before;
        for (int r = 0; r < list()->RowCount(); ++r)
            before << list()->Name(r);
        emit ui().editor->list()->DragReorderRows();
        for (int r = 0; r < list()->RowCount(); ++r)
            QCOMPARE(list()->Name(r), before.at(r));
        QCOMPARE(ui().orderStoreClock->Mode(), TivTimerMode::Once);
    }

    void deselect_data() {
        QTest::addColumn<bool>("ctrlClick"); // else a click below the rows
        QTest::newRow("Ctrl+click on the selected row") << true;
        QTest::newRow("click below the rows") << false;
    }

    void deselect() {
        QFETCH(bool, ctrlClick);
        showPage(TivPage::Settings);
        list()->SelectRow(2);
        if (ctrlClick) {
            QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              cellCentre(2, 1));
        } else {
            // Tall enough to leave room below the last row.
            list()->resize(list()->width(), 1000);
            const QRect last = list()->visualItemRect(row(14));
            QVERIFY(last.bottom() + 10 < list()->viewport()->height());
            QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                              QPoint(last.center().x(), last.bottom() + 10));
        }
        QCOMPARE(list()->SelectedRow(), -1);
        QCOMPARE(ui().editor->textArea()->toPlainText(), QString());
        QVERIFY(!ui().editor->textArea()->isEnabled());

        const QStringList before = slotValues();
        QTest::keyClicks(ui().editor->textArea(), QStringLiteral("abc"));
        QCOMPARE(ui().editor->textArea()->toPlainText(), QString());
        QCOMPARE(slotValues(), before);

        // A click on a row selects it again.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cellCentre(1, 1));
        QCOMPARE(list()->SelectedRow(), 1);
        QCOMPARE(ui().editor->textArea()->toPlainText(), German);
        QVERIFY(ui().editor->textArea()->isEnabled());
    }

    void reenteringSettingsRereadsStore() {
        showPage(TivPage::Settings);
        list()->SelectRow(2);
        // Changes that reach the store while the page is away.
        TivConfig::setValue(TivRecords::KeyOfSlot(1),
                            TivRecords::Encode(QStringLiteral("Changed"), QStringLiteral("T1")));
        TivConfig::setValue(TivRecords::KeyOfSlot(9),
                            TivRecords::Encode(QStringLiteral("Nine"), QStringLiteral("T9")));
        showPage(TivPage::Information);
        showPage(TivPage::Settings);
        QCOMPARE(list()->SelectedRow(), 0);
        QCOMPARE(row(0)->text(1), QStringLiteral("Changed"));
        QCOMPARE(row(8)->text(1), QStringLiteral("Nine"));
        QCOMPARE(ui().editor->textArea()->toPlainText(), QStringLiteral("T1"));
        QVERIFY(ui().editor->textArea()->isEnabled());
    }

    void editsReachTheFileOnClose() {
        showPage(TivPage::Settings);
        list()->SelectRow(6);
        row(6)->setText(1, QStringLiteral("Gr\u00fc\u00dfe"));
        ui().editor->textArea()->setPlainText(QStringLiteral("Zeile \u00e9\n\nEnde\n"));
        const QString expected = TivRecords::Encode(QStringLiteral("Gr\u00fc\u00dfe"),
                                                    QStringLiteral("Zeile \u00e9\n\nEnde\n"));
        QCOMPARE(stored(7), expected);
        QVERIFY(!QFile::exists(configFile())); // edits change only the store
        main->close();
        QVERIFY(QFile::exists(configFile()));

        TivConfig::Reset();
        TivConfig::Init(configFile());
        TivConfig::Read();
        QCOMPARE(stored(7), expected);
        QCOMPARE(TivRecords::ReadSlot(7).text, QStringLiteral("Zeile \u00e9\n\nEnde\n"));
        QCOMPARE(TivRecords::ReadSlot(7).name, QStringLiteral("Gr\u00fc\u00dfe"));
    }
};

QTEST_MAIN(TestTivMainTexts)
#include "tst_tivmain_texts.moc"

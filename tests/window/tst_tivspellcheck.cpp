// SPDX-License-Identifier: GPL-3.0-or-later
// Spell checking in the predefined-text editor: what is marked and suggested in each language,
// which dictionary a locale gets, nothing at all without a dictionary, and the text stays as
// typed.
#include "strings/tivstrings.h"
#include "texts/tivtextslots.h"
#include "window/tivexacttext.h"
#include "window/tivlistbox.h"
#include "window/tivpagepanel.h"
#include "window/tivspellcheck.h"
#include "window/tivtextseditor.h"

#include "windowtest_helper.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

namespace {

// Types `text` key by key, as a keyboard with every character on it would.
void typeText(QWidget *widget, const QString &text) {
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &release);
    }
}

// The words of the editor's blocks drawn with the spell-check underline.
QStringList markedWords(const QPlainTextEdit &editor) {
    QStringList words;
    for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next())
        for (const QTextLayout::FormatRange &range : block.layout()->formats())
            if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                words << block.text().mid(range.start, range.length);
    return words;
}

// Opens the context menu with the mouse over the character at `position` and returns the texts
// of its actions (separators as "-"); triggers the action at `choose` if that is not negative.
QStringList contextMenuAt(QPlainTextEdit &editor, int position, int choose = -1) {
    QTextCursor cursor(editor.document());
    cursor.setPosition(position);
    const QPoint at = editor.cursorRect(cursor).center() + QPoint(1, 0);
    QStringList texts;
    bool seen = false;
    // The checker's menu runs its own loop; the editor's own one pops up and returns.
    QTimer::singleShot(0, [&texts, &seen, choose] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        seen = true;
        if (!menu)
            return;
        const QList<QAction *> actions = menu->actions();
        for (const QAction *action : actions)
            texts << (action->isSeparator() ? QStringLiteral("-")
                                            : action->text().section(u'\t', 0, 0));
        if (choose >= 0)
            actions.at(choose)->trigger();
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, editor.viewport()->mapToGlobal(at));
    QApplication::sendEvent(editor.viewport(), &event);
    if (!QTest::qWaitFor([&seen] { return seen; }, 2000))
        qWarning("the context menu did not open");
    return texts;
}

// Skips the test when the system lacks the dictionary a test needs; where it has it, the checker
// must find it.
#define REQUIRE_DICTIONARY(check, name)                                                            \
    do {                                                                                           \
        if (QStandardPaths::locate(QStandardPaths::GenericDataLocation,                            \
                                   QStringLiteral("hunspell/" name ".dic"))                        \
                .isEmpty())                                                                        \
            QSKIP("no Hunspell dictionary " name " (scripts/deps.sh --test installs it)");         \
        QVERIFY((check).dictionary().endsWith(QStringLiteral(name ".dic")));                       \
    } while (false)

void writeDictionary(const QString &folder, const QString &name, bool withAff = true) {
    QFile dic(QDir(folder).filePath(name + QStringLiteral(".dic")));
    QVERIFY(dic.open(QIODevice::WriteOnly));
    dic.write("1\nword\n");
    if (withAff) {
        QFile aff(QDir(folder).filePath(name + QStringLiteral(".aff")));
        QVERIFY(aff.open(QIODevice::WriteOnly));
        aff.write("SET UTF-8\n");
    }
}

// A checker on a one-word dictionary ("word") in `folder`, with the user's word list at
// `wordList`, over an editor showing `text`.
struct SmallChecker {
    QPlainTextEdit editor;
    std::unique_ptr<TivSpellCheck> check;
    SmallChecker(const QString &folder, const QString &wordList, const QString &text) {
        TivSpellCheck::SetDictionaryFolders({folder});
        TivSpellCheck::SetWordListFile(wordList);
        check = std::make_unique<TivSpellCheck>(&editor, QStringLiteral("xx_XX"));
        editor.setPlainText(text);
        editor.show();
        if (!QTest::qWaitForWindowExposed(&editor))
            qWarning("the editor did not show");
    }
    // Opens the menu over `word` and chooses the item of that text; false without one.
    bool choose(const QString &word, const QString &item) {
        const int at = static_cast<int>(editor.toPlainText().indexOf(word)) + 1;
        const int index = static_cast<int>(contextMenuAt(editor, at).indexOf(item));
        if (index < 0)
            return false;
        contextMenuAt(editor, at, index);
        return true;
    }
};

QByteArray contentsOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

} // namespace

class TestTivSpellCheck : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        TivSpellCheck::SetDictionaryFolders({});
        TivSpellCheck::SetReleaseDelay(-1);
        TivSpellCheck::SetWordListFile(QString());
        TivStrings::RemoveTranslators();
        qunsetenv("LANGUAGE");
    }

    // Which dictionary a locale gets from the folders: its own, the language's usual one, the
    // language alone, any of the language; none for another language or without the .aff.
    void findDictionary_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected"); // file name in the folders, empty for none
        QTest::newRow("own territory") << "en_GB"
                                       << "en_GB.dic";
        QTest::newRow("language alone: usual one") << "en"
                                                   << "en_US.dic";
        QTest::newRow("other territory: usual one") << "en_AU"
                                                    << "en_US.dic";
        QTest::newRow("language-only dictionary") << "fr_CA"
                                                  << "fr.dic";
        QTest::newRow("any of the language") << "de"
                                             << "de_AT.dic";
        QTest::newRow("usual one before any") << "de_CH"
                                              << "de_AT.dic";
        QTest::newRow("no .aff beside the .dic") << "it"
                                                 << "";
        QTest::newRow("other language") << "es"
                                        << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void findDictionary() {
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        QTemporaryDir first;
        QTemporaryDir second;
        writeDictionary(second.path(), QStringLiteral("en_US"));
        writeDictionary(first.path(), QStringLiteral("en_GB"));
        writeDictionary(second.path(), QStringLiteral("fr"));
        writeDictionary(second.path(), QStringLiteral("de_AT"));
        writeDictionary(first.path(), QStringLiteral("it_IT"), false);
        const QString found = TivSpellCheck::FindDictionary(locale, {first.path(), second.path()});
        QCOMPARE(QFileInfo(found).fileName(), expected);
    }

    // In each language: a misspelled word is marked as it is typed, the right ones (with
    // elisions and accents) are not, the menu over it starts with suggestions, and choosing one
    // replaces the word in the text.
    void marksAndSuggests_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("misspelled");
        QTest::addColumn<QString>("suggestion");
        QTest::addColumn<QString>("dictionary");
        QTest::newRow("fr") << "fr"
                            << "C’est l'été, bonjuor à tous"
                            << "bonjuor"
                            << "bonjour"
                            << "fr_FR";
        QTest::newRow("en") << "en_US"
                            << "Don't wory, be happy"
                            << "wory"
                            << "worry"
                            << "en_US";
        QTest::newRow("de") << "de"
                            << "Schöne Grüße aus dem Fensetr"
                            << "Fensetr"
                            << "Fenster"
                            << "de_DE";
    }

    void marksAndSuggests() {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QString, misspelled);
        QFETCH(QString, suggestion);
        QFETCH(QString, dictionary);
        QPlainTextEdit editor;
        TivExactText exact(&editor);
        TivSpellCheck check(&editor, locale);
        if (QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                   QStringLiteral("hunspell/%1.dic").arg(dictionary))
                .isEmpty())
            QSKIP("no Hunspell dictionary for this language (scripts/deps.sh --test installs it)");
        QCOMPARE(QFileInfo(check.dictionary()).fileName(), dictionary + QStringLiteral(".dic"));
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        typeText(&editor, typed);
        QCOMPARE(markedWords(editor), QStringList{misspelled});

        const int at = static_cast<int>(typed.indexOf(misspelled)) + 1;
        const QStringList menu = contextMenuAt(editor, at);
        const qsizetype separator = menu.indexOf(QStringLiteral("-"));
        QVERIFY2(separator > 0, qPrintable(menu.join(u'|')));
        const QStringList suggested = menu.mid(0, separator);
        QVERIFY2(suggested.contains(suggestion), qPrintable(suggested.join(u'|')));
        // The editor's own actions follow.
        QVERIFY2(menu.size() > separator + 3, qPrintable(menu.join(u'|')));

        contextMenuAt(editor, at, static_cast<int>(suggested.indexOf(suggestion)));
        QString expected = typed;
        expected.replace(misspelled, suggestion);
        QCOMPARE(exact.text(), expected);
        QCOMPARE(markedWords(editor), QStringList());
        // One undo step brings the word back.
        editor.undo();
        QCOMPARE(exact.text(), typed);

        // Over a right word the menu is the editor's own.
        const QStringList own = contextMenuAt(editor, 2);
        QVERIFY2(!own.isEmpty() && own.first() != suggestion, qPrintable(own.join(u'|')));
    }

    // The window's predefined-text area checks in the interface's language: a text typed into
    // an empty slot is stored as typed, with its misspelled word marked and corrected from the
    // menu in the language the user's language list chose.
    void windowEditorFollowsInterfaceLanguage_data() {
        QTest::addColumn<QString>("languages"); // LANGUAGE
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("misspelled");
        QTest::addColumn<QString>("suggestion");
        QTest::addColumn<QString>("dictionary");
        QTest::newRow("fr") << "fr"
                            << "Merci beaucoup, à bientôt, cordialemnet"
                            << "cordialemnet"
                            << "cordialement"
                            << "fr_FR";
        QTest::newRow("en") << "es:en"
                            << "Thank you, kind regrads"
                            << "regrads"
                            << "regards"
                            << "en_US";
        QTest::newRow("de") << "de_AT"
                            << "Vielen Dank, freundliche Grüße, bis bald, Herlzich"
                            << "Herlzich"
                            << "Herzlich"
                            << "de_DE";
    }

    void windowEditorFollowsInterfaceLanguage() {
        QFETCH(QString, languages);
        QFETCH(QString, typed);
        QFETCH(QString, misspelled);
        QFETCH(QString, suggestion);
        QFETCH(QString, dictionary);
        if (QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                   QStringLiteral("hunspell/%1.dic").arg(dictionary))
                .isEmpty())
            QSKIP("no Hunspell dictionary for this language (scripts/deps.sh --test installs it)");
        qputenv("LANGUAGE", languages.toLatin1());
        TivStrings::InstallTranslators(*qApp);
        WindowTestStore store;
        store.Prepare();
        std::unique_ptr<Main> main = WindowTestStore::OpenWindow();
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        const WindowParts ui(*main);
        ui.pages->setValue(TivPage::Settings);
        runToEnd(ui.heightClock);
        ui.editor->list()->SelectRow(4); // an empty slot
        QPlainTextEdit &area = *ui.editor->textArea();
        QTRY_VERIFY(area.isVisible());
        area.setFocus();
        typeText(&area, typed);
        QCOMPARE(markedWords(area), QStringList{misspelled});
        QTRY_COMPARE(TivTextSlots::FromStore().Text(4), typed);

        const QStringList menu = contextMenuAt(area, static_cast<int>(typed.indexOf(misspelled)));
        const QStringList suggested = menu.mid(0, menu.indexOf(QStringLiteral("-")));
        QVERIFY2(suggested.contains(suggestion), qPrintable(menu.join(u'|')));
        // Qt's own items below them speak the same language.
        const QString undo = languages == QLatin1String("fr")      ? QStringLiteral("&Annuler")
                             : languages == QLatin1String("es:en") ? QStringLiteral("&Undo")
                                                                   : QStringLiteral("&Rückgängig");
        QVERIFY2(menu.contains(undo), qPrintable(menu.join(u'|')));
        contextMenuAt(area, static_cast<int>(typed.indexOf(misspelled)),
                      static_cast<int>(suggested.indexOf(suggestion)));
        QString corrected = typed;
        corrected.replace(misspelled, suggestion);
        QTRY_COMPARE(TivTextSlots::FromStore().Text(4), corrected);
        QCOMPARE(markedWords(area), QStringList());
    }

    // "Add to dictionary" in the menu over a misspelled word: the word is no longer marked, it
    // is appended to the user's word list file, and the next checker (the next run) reads it
    // back. Whatever the file held stays; lines that are no words are passed over; where the
    // file cannot be written the word counts as right only until the checker ends.
    void addToDictionary_data() {
        QTest::addColumn<QByteArray>("before");  // the file; "<none>": none, "<folder>": a folder
        QTest::addColumn<QStringList>("listed"); // the words the file makes right from the start
        QTest::addColumn<QByteArray>("after");   // the file after the word was added
        QTest::addColumn<bool>("kept");          // the next checker knows the word
        const QByteArray longLine(100, 'q');
        QTest::newRow("no file yet")
            << QByteArray("<none>") << QStringList{} << QByteArray("purlex\n") << true;
        QTest::newRow("a list with words")
            << QByteArray("zorglub\n  blorp  \r\n\n") << QStringList{"zorglub", "blorp"}
            << QByteArray("zorglub\n  blorp  \r\n\npurlex\n") << true;
        QTest::newRow("last line without its end")
            << QByteArray("zorglub") << QStringList{"zorglub"} << QByteArray("zorglub\npurlex\n")
            << true;
        const QByteArray bad = "\xff\xfe\nblorp zorglub\n" + longLine + "\nzorglub\n";
        QTest::newRow("lines that are no words")
            << bad << QStringList{"zorglub"} << bad + "purlex\n"
            << true;
        QTest::newRow("a folder in its place")
            << QByteArray("<folder>") << QStringList{} << QByteArray("<none>") << false;
    }

    void addToDictionary() {
        QFETCH(QByteArray, before);
        QFETCH(QStringList, listed);
        QFETCH(QByteArray, after);
        QFETCH(bool, kept);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        writeDictionary(dir.path(), QStringLiteral("xx_XX"));
        // The program's folder may not exist yet: the list's is made with the list.
        const QString list = dir.filePath(QStringLiteral("data/Words.txt"));
        if (before == "<folder>") {
            QVERIFY(QDir().mkpath(list));
        } else if (before != "<none>") {
            QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("data"))));
            QFile file(list);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(before);
        }
        const QString text = QStringLiteral("word purlex zorglub blorp");
        QStringList marked{"purlex", "zorglub", "blorp"};
        for (const QString &word : listed)
            marked.removeOne(word);

        QStringList afterAdding = marked;
        afterAdding.removeOne(QStringLiteral("purlex"));
        {
            SmallChecker first(dir.path(), list, text);
            QCOMPARE(markedWords(first.editor), marked);
            QVERIFY(
                first.choose(QStringLiteral("purlex"), QStringLiteral("Ajouter au dictionnaire")));
            QCOMPARE(markedWords(first.editor), afterAdding);
            QCOMPARE(first.editor.toPlainText(), text);
        }
        QCOMPARE(contentsOf(list), after);
        SmallChecker next(dir.path(), list, text);
        QCOMPARE(markedWords(next.editor), kept ? afterAdding : marked);
    }

    // "Ignore" lets the word pass until the checker ends, and writes nothing.
    void ignoredWordLastsTheRun() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        writeDictionary(dir.path(), QStringLiteral("xx_XX"));
        const QString list = dir.filePath(QStringLiteral("Words.txt"));
        const QString text = QStringLiteral("word purlex");
        {
            SmallChecker first(dir.path(), list, text);
            QCOMPARE(markedWords(first.editor), QStringList{"purlex"});
            QVERIFY(first.choose(QStringLiteral("purlex"), QStringLiteral("Ignorer")));
            QCOMPARE(markedWords(first.editor), QStringList());
        }
        QVERIFY(!QFile::exists(list));
        SmallChecker next(dir.path(), list, text);
        QCOMPARE(markedWords(next.editor), QStringList{"purlex"});
    }

    // The two items follow the suggestions (there are none here) in the interface's language,
    // before the editor's own items.
    void menuItemsInEachLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("fr") << "fr" << QStringList{"Ajouter au dictionnaire", "Ignorer", "-"};
        QTest::newRow("en") << "en" << QStringList{"Add to dictionary", "Ignore", "-"};
        QTest::newRow("de") << "de" << QStringList{"Zum Wörterbuch hinzufügen", "Ignorieren", "-"};
    }

    void menuItemsInEachLanguage() {
        QFETCH(QString, language);
        QFETCH(QStringList, items);
        if (language != QLatin1String("fr"))
            QVERIFY(TivStrings::InstallLanguage(language));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        writeDictionary(dir.path(), QStringLiteral("xx_XX"));
        SmallChecker checker(dir.path(), dir.filePath(QStringLiteral("Words.txt")),
                             QStringLiteral("word purlex"));
        const QStringList menu = contextMenuAt(checker.editor, 7);
        QCOMPARE(menu.mid(0, items.size()), items);
        QVERIFY2(menu.size() > items.size() + 3, qPrintable(menu.join(u'|')));
    }

    // Without a dictionary nothing is marked, the menu is the editor's own, and typing works.
    void withoutDictionary() {
        QTemporaryDir empty;
        TivSpellCheck::SetDictionaryFolders({empty.path()});
        QPlainTextEdit editor;
        TivExactText exact(&editor);
        TivSpellCheck check(&editor, QStringLiteral("en_US"));
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        typeText(&editor, QStringLiteral("bonjuor wory Fensetr"));
        QCOMPARE(exact.text(), QStringLiteral("bonjuor wory Fensetr"));
        QCOMPARE(check.dictionary(), QString());
        QVERIFY(!check.isMisspelled(QStringLiteral("wory")));
        QCOMPARE(markedWords(editor), QStringList());
        const QStringList menu = contextMenuAt(editor, 9);
        QVERIFY(!menu.isEmpty());
        QCOMPARE(menu.first(), QStringLiteral("&Undo"));
    }

    // Marking changes how the text is drawn, never the text: line ends of every kind survive
    // the check when the editor is shown and while the user types, and no change is reported
    // for the marking alone.
    void textStaysAsTyped() {
        QPlainTextEdit editor;
        TivExactText exact(&editor);
        const QString given = QStringLiteral("Helo\r\nwrold\rthere\u2028nbsp\u00a0here\n");
        exact.setText(given);
        TivSpellCheck check(&editor, QStringLiteral("en_US"));
        REQUIRE_DICTIONARY(check, "en_US");
        QSignalSpy changed(&editor, &QPlainTextEdit::textChanged);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QTRY_COMPARE(markedWords(editor), (QStringList{"Helo", "wrold", "nbsp"}));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(exact.text(), given);

        editor.moveCursor(QTextCursor::End);
        typeText(&editor, QStringLiteral("mroe"));
        QCOMPARE(exact.text(), given + QStringLiteral("mroe"));
        QCOMPARE(markedWords(editor), (QStringList{"Helo", "wrold", "nbsp", "mroe"}));
    }

    // A run of letters longer than any word (a pasted key, a line of x's) is not checked.
    void longRunsAreNotWords() {
        const QString longRun(65, u'q');
        const QString shortRun(10, u'q');
        QPlainTextEdit editor(QStringLiteral("wory %1 %2").arg(longRun, shortRun));
        TivSpellCheck check(&editor, QStringLiteral("en_US"));
        REQUIRE_DICTIONARY(check, "en_US");
        editor.show();
        QTRY_COMPARE(markedWords(editor), (QStringList{"wory", shortRun}));
    }

    // The dictionary is read when the editor is first shown, not when the window is built.
    void readsDictionaryWhenShown() {
        QPlainTextEdit editor(QStringLiteral("wory"));
        TivSpellCheck check(&editor, QStringLiteral("en_US"));
        QTest::qWait(20);
        QCOMPARE(markedWords(editor), QStringList());
        REQUIRE_DICTIONARY(check, "en_US");
        editor.show();
        QTRY_COMPARE(markedWords(editor), QStringList{"wory"});
    }

    // Not before the editor is shown, then let go a while after it is hidden (a look at another
    // page and back keeps it), and read again, with the text checked again, at the next show.
    void dictionaryInMemoryOnlyAroundShows() {
        const QTemporaryDir folder;
        writeDictionary(folder.path(), QStringLiteral("en_US"));
        TivSpellCheck::SetDictionaryFolders({folder.path()});
        TivSpellCheck::SetReleaseDelay(200);
        QPlainTextEdit editor(QStringLiteral("word wory"));
        TivSpellCheck check(&editor, QStringLiteral("en_US"));
        QTest::qWait(50);
        QVERIFY(!check.dictionaryRead());

        editor.show();
        QTRY_COMPARE(markedWords(editor), QStringList{"wory"});
        QVERIFY(check.dictionaryRead());
        editor.hide();
        QTest::qWait(50);
        editor.show();
        QTest::qWait(300);
        QVERIFY(check.dictionaryRead());

        editor.hide();
        QTRY_VERIFY(!check.dictionaryRead());
        QCOMPARE(markedWords(editor), QStringList{"wory"});
        // Edited while hidden: the new word is checked once the editor is shown.
        editor.appendPlainText(QStringLiteral("wordd"));
        QVERIFY(!check.dictionaryRead());
        editor.show();
        QTRY_COMPARE(markedWords(editor), (QStringList{"wory", "wordd"}));
        QVERIFY(check.dictionaryRead());
        QCOMPARE(check.suggestions(QStringLiteral("wory")), QStringList{"word"});
    }
};

QTEST_MAIN(TestTivSpellCheck)
#include "tst_tivspellcheck.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// Spell checking in the predefined-text editor: the time to read each language's dictionary (the
// first time the editor is shown), to mark a whole text when it is shown (1 MiB of words drawn
// from the dictionary, one in twenty misspelled), and of one keystroke in it; the suggestions
// for one word (the context menu). Figures only; nothing passes or fails on them.
#include "window/tivspellcheck.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTest>

#include <cstdio>

namespace {

double elapsedMs(const QElapsedTimer &timer) {
    return timer.nsecsElapsed() / 1e6;
}

// About `size` characters of words from the dictionary file, lines of ten words, every
// twentieth word with two letters swapped.
QString textFrom(const QString &dic, qsizetype size) {
    QFile file(dic);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QStringList words;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QString word = QString::fromUtf8(line.left(line.indexOf('/')).trimmed());
        if (word.size() > 2 && word.size() < 14)
            words << word;
    }
    if (words.isEmpty())
        return QString();
    QRandomGenerator random(42);
    QString text;
    for (int n = 0; text.size() < size; ++n) {
        QString word = words.at(random.bounded(static_cast<int>(words.size())));
        if (n % 20 == 19)
            std::swap(word[1], word[2]);
        text += word + (n % 10 == 9 ? u'\n' : u' ');
    }
    return text;
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    std::printf("%-6s %-14s %14s %14s %16s %16s\n", "", "dictionary", "read (ms)",
                "mark 1 MiB (ms)", "keystroke (ms)", "suggest (ms)");
    for (const char *locale : {"fr", "en_US", "de"}) {
        QPlainTextEdit editor;
        editor.resize(400, 300);
        auto *check = new TivSpellCheck(&editor, QString::fromLatin1(locale));
        QElapsedTimer timer;
        timer.start();
        const QString dic = check->dictionary();
        const double read = elapsedMs(timer);
        if (dic.isEmpty()) {
            std::printf("%-6s (no dictionary)\n", locale);
            continue;
        }
        editor.show();
        if (!QTest::qWaitForWindowExposed(&editor))
            return 1;
        const QString text = textFrom(dic, 1024 * 1024);
        timer.restart();
        editor.setPlainText(text);
        QCoreApplication::processEvents();
        const double mark = elapsedMs(timer);

        editor.moveCursor(QTextCursor::End);
        timer.restart();
        constexpr int keys = 50;
        for (int i = 0; i < keys; ++i) {
            QTest::keyClick(&editor, Qt::Key_A);
            QCoreApplication::processEvents();
        }
        const double key = elapsedMs(timer) / keys;

        timer.restart();
        const QStringList suggested = check->suggestions(QStringLiteral("Fensetr"));
        const double suggest = elapsedMs(timer);
        std::printf("%-6s %-14s %14.1f %14.1f %16.2f %16.1f\n", locale,
                    qPrintable(dic.section(u'/', -1)), read, mark, key, suggest);
    }
    return 0;
}

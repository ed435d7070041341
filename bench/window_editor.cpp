// SPDX-License-Identifier: GPL-3.0-or-later
// The predefined text editor with a 1 MiB text: the time to select its row (the text shown), the
// time of one keystroke (typing a letter, a line end, erasing), and the store after the pause in
// typing. Two shapes of text: lines of 46 characters with CRLF ends, and one single line.
#include "config/tivconfig.h"
#include "config/tivsettings.h"
#include "controls/tivcolor.h"
#include "controls/tivtimer.h"
#include "platform/dummy/tivdummyplatform.h"
#include "texts/tivrecords.h"
#include "window/tivlistbox.h"
#include "window/tivmain.h"
#include "window/tivpagepanel.h"
#include "window/tivtextseditor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double elapsedMs(const QElapsedTimer &timer) {
    return timer.nsecsElapsed() / 1e6;
}

// Runs the events a keystroke leaves behind (repaint, layout) so that they count in its time.
void settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void measure(Main &main, const char *shape, const QString &text) {
    TivConfig::setValue(TivRecords::KeyOfSlot(5), TivRecords::Encode(QStringLiteral("Big"), text));
    main.findChild<TivPagePanel *>()->setValue(TivPage::Settings);
    // The settings page grows the window; its animation is run to the end at once.
    for (const char *clock : {"heightClock", "fadeClock"}) {
        TivTimer *timer = main.findChild<TivTimer *>(QLatin1String(clock));
        for (int i = 0; i < 50 && timer->Mode() != TivTimerMode::Off; ++i)
            emit timer->Action();
    }
    TivTextsEditor *texts = main.findChild<TivTextsEditor *>();
    texts->list()->SelectRow(0);
    settle();
    if (!texts->textArea()->isVisible())
        std::printf("(the editor is not on screen)\n");

    QElapsedTimer timer;
    timer.start();
    texts->list()->SelectRow(4);
    settle();
    std::printf("%-12s select the row (text shown)        %8.1f ms\n", shape, elapsedMs(timer));

    QPlainTextEdit *editor = texts->textArea();
    editor->setFocus();
    std::vector<double> ms;
    const int keys = 60;
    for (int i = 0; i < keys; ++i) {
        // The cursor goes to a new place every ten keys: start, middle, end.
        if (i % 10 == 0) {
            QTextCursor cursor = editor->textCursor();
            cursor.setPosition(
                int(qint64(editor->document()->characterCount() - 1) * (i / 10) / 5));
            editor->setTextCursor(cursor);
            settle();
        }
        timer.restart();
        if (i % 10 == 9)
            QTest::keyClick(editor, Qt::Key_Backspace);
        else if (i % 10 == 5)
            QTest::keyClick(editor, Qt::Key_Return);
        else
            QTest::keyClick(editor, Qt::Key_A);
        settle();
        ms.push_back(elapsedMs(timer));
    }
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms)
        sum += v;
    std::printf("%-12s one keystroke                      mean %6.2f ms   p95 %6.2f ms   max "
                "%6.2f ms   (%d keys)\n",
                shape, sum / keys, ms[ms.size() * 95 / 100], ms.back(), keys);

    timer.restart();
    texts->storePendingEdit();
    std::printf("%-12s store after the pause in typing    %8.1f ms\n", shape, elapsedMs(timer));
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    TivPlatform::setInstance(std::make_unique<TivDummyPlatform>());
    TivColor::AppActive = true;
    TivConfig::Init(dir.filePath(QStringLiteral("Configurations.plist")));
    TivSettings::StoreDefaults();
    TivRecords::StoreDefaults();

    Main main;
    main.setHelpDialog([] {});
    main.setUrlOpener([](const QUrl &) {});
    main.Open();
    main.show();
    settle();

    const QString line = QStringLiteral("Lorem\u00a0ipsum dolor sit amet, consectetur.\r\n");
    QString lines;
    while (lines.size() < 1024 * 1024)
        lines += line;
    measure(main, "1 MiB lines", lines);
    measure(main, "1 MiB 1 line", QString(1024 * 1024, u'x'));
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the clipboard through the reader when it has its own way (the compositor's, on
// Wayland), through the toolkit's clipboard otherwise.
#include "conversion/tivclipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// A reader that may write; it answers reads with what it was last given.
class WritingReader : public TivClipboardReader {
public:
    explicit WritingReader(bool writes) : mWrites(writes) {}
    QString backendName() const override { return u"writing"_s; }
    quint64 changeCount() override { return 0; }
    TivClipboardContent read(int) override {
        ++reads;
        TivClipboardContent content;
        if (!written.isEmpty()) {
            content.kind = TivClipboardContent::PlainText;
            content.data = written;
        }
        return content;
    }
    bool writePlainText(const QString &text) override {
        if (!mWrites)
            return TivClipboardReader::writePlainText(text);
        written = text;
        return true;
    }
    QString written;
    int reads = 0;

private:
    bool mWrites;
};
} // namespace

class TestTivClipboardWrite : public QObject {
    Q_OBJECT
private slots:
    void writeGoesThroughTheReaderWhenItCan_data() {
        QTest::addColumn<bool>("readerWrites");
        QTest::newRow("the reader writes (Wayland)") << true;
        QTest::newRow("the toolkit writes") << false;
    }

    void writeGoesThroughTheReaderWhenItCan() {
        QFETCH(bool, readerWrites);
        auto *rich = new QMimeData;
        rich->setHtml(u"<b>before</b>"_s);
        rich->setText(u"before"_s);
        QGuiApplication::clipboard()->setMimeData(rich);

        auto owned = std::make_unique<WritingReader>(readerWrites);
        WritingReader *reader = owned.get();
        TivClipboard clipboard(std::move(owned));
        QCOMPARE(clipboard.changedText(), QString()); // nothing written to the reader yet
        const int readsBefore = reader->reads;

        clipboard.writePlainText(u"after ✓"_s);
        const QMimeData *toolkit = QGuiApplication::clipboard()->mimeData();
        if (readerWrites) {
            QCOMPARE(reader->written, u"after ✓"_s);
            // The toolkit's clipboard is left as it was.
            QVERIFY(toolkit->hasHtml());
            QCOMPARE(toolkit->text(), u"before"_s);
            // The next read asks the reader again although its change count did not move.
            QCOMPARE(clipboard.readText(), std::optional<QString>(u"after ✓"_s));
            QCOMPARE(reader->reads, readsBefore + 1);
        } else {
            QCOMPARE(reader->written, QString());
            QCOMPARE(toolkit->formats(), QStringList{u"text/plain"_s});
            QCOMPARE(toolkit->text(), u"after ✓"_s);
        }
    }
};

QTEST_MAIN(TestTivClipboardWrite)
#include "tst_tivclipboardwrite.moc"

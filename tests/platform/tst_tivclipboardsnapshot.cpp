// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tivclipboardsnapshot.h"
#include "testbytes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

using TestBytes::html;
using TestBytes::noise;

// The clipboard's whole content kept before a conversion and put back: every format byte for
// byte, within the reader's bounds, with what was left out named but never shown.
class TestTivClipboardSnapshot : public QObject {
    Q_OBJECT

    static QByteArray png() {
        // Not a valid picture on purpose: the bytes must come back as they were, not decoded.
        QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
        for (int i = 0; i < 3000; ++i)
            bytes.append(char(i * 7));
        return bytes;
    }

    static std::unique_ptr<QMimeData> styledCopy() {
        auto data = std::make_unique<QMimeData>();
        data->setData(QStringLiteral("text/plain"), "Rich words");
        data->setData(QStringLiteral("text/html"), "<b>Rich</b> words\xc3\xa9");
        data->setData(QStringLiteral("image/png"), png());
        data->setData(QStringLiteral("application/x-vendor-private"), QByteArray("\0\1\2", 3));
        return data;
    }

private slots:
    void keepsEveryFormatByteForByte() {
        const auto data = styledCopy();
        const auto snapshot = TivClipboardSnapshot::fromMimeData(*data, TivClipboardLimits());
        QStringList kept;
        for (const auto &format : snapshot->formats()) {
            kept << format.mimeType;
            QCOMPARE(format.data, data->data(format.mimeType));
        }
        QCOMPARE(kept, data->formats());
        QVERIFY(snapshot->leftOut().isEmpty());
        QCOMPARE(snapshot->bytes(), qint64(10 + 19 + png().size() + 3));
    }

    // The byte cap counts all formats together; each one that would pass it is left out whole
    // and named with its size, a later smaller one still fits.
    void byteCap_data() {
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("leftOut");
        const qint64 all = 10 + 19 + png().size() + 3;
        QTest::newRow("everything fits")
            << all
            << QStringList{"text/plain", "text/html", "image/png", "application/x-vendor-private"}
            << QStringList();
        QTest::newRow("the picture is too much")
            << qint64(100) << QStringList{"text/plain", "text/html", "application/x-vendor-private"}
            << QStringList{
                   QStringLiteral("image/png (%1 bytes: over the limit)").arg(png().size())};
        QTest::newRow("nothing fits")
            << qint64(2) << QStringList()
            << QStringList{"text/plain (10 bytes: over the limit)",
                           "text/html (19 bytes: over the limit)",
                           QStringLiteral("image/png (%1 bytes: over the limit)").arg(png().size()),
                           "application/x-vendor-private (3 bytes: over the limit)"};
    }

    void byteCap() {
        QFETCH(qint64, maxBytes);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, leftOut);
        TivClipboardLimits limits;
        limits.maxBytes = maxBytes;
        const auto snapshot = TivClipboardSnapshot::fromMimeData(*styledCopy(), limits);
        QStringList names;
        for (const auto &format : snapshot->formats())
            names << format.mimeType;
        QCOMPARE(names, kept);
        QCOMPARE(snapshot->leftOut(), leftOut);
        QVERIFY(snapshot->bytes() <= maxBytes);
        // Names and sizes only, never the content.
        for (const QString &line : snapshot->leftOut())
            QVERIFY2(!line.contains(QLatin1String("Rich")), qPrintable(line));
    }

    // Out of time: no format is asked for any more.
    void deadline() {
        TivClipboardLimits limits;
        limits.totalTimeoutMs = 0;
        const auto snapshot = TivClipboardSnapshot::fromMimeData(*styledCopy(), limits);
        QVERIFY(snapshot->isEmpty());
        QCOMPARE(snapshot->leftOut().size(), 4);
        QVERIFY(snapshot->leftOut().first().endsWith(QLatin1String("(not read: out of time)")));
    }

    // The toolkit's own forms come back by themselves; they are not kept.
    void toolkitFormsAreNotKept() {
        QMimeData data;
        data.setData(QStringLiteral("text/plain"), "a");
        data.setData(QStringLiteral("application/x-qt-image"), "decoded");
        data.setData(QStringLiteral("TARGETS"), "list");
        const auto snapshot = TivClipboardSnapshot::fromMimeData(data, TivClipboardLimits());
        QCOMPARE(snapshot->formats().size(), size_t(1));
        QCOMPARE(snapshot->formats().front().mimeType, QStringLiteral("text/plain"));
    }

    // Put back on the clipboard as it was; the snapshot lets go of its data.
    void restore() {
        const auto data = styledCopy();
        auto snapshot = TivClipboardSnapshot::fromMimeData(*data, TivClipboardLimits());
        QGuiApplication::clipboard()->setText(QStringLiteral("RICH WORDS")); // the conversion
        QVERIFY(snapshot->restore());
        QVERIFY(snapshot->isEmpty());
        QCOMPARE(snapshot->bytes(), 0);
        const QMimeData *restored = QGuiApplication::clipboard()->mimeData();
        QVERIFY(restored);
        for (const QString &format : data->formats())
            QCOMPARE(restored->data(format), data->data(format));
        QCOMPARE(restored->text(), QStringLiteral("Rich words"));
    }

    // Large forms are held deflated while kept and come back byte for byte; the limits and
    // bytes() count them as the owner gave them.
    void largeFormsHeldDeflated_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<QByteArray>>("forms");
        QTest::addColumn<QList<bool>>("deflated"); // held deflated, each
        const qsizetype at = TivClipboardSnapshot::DeflateAbove;
        QTest::newRow("large HTML beside its short text")
            << QStringList{"text/plain", "text/html"}
            << QList<QByteArray>{"Word 0 Word 1", html(3 * 1024 * 1024)}
            << QList<bool>{false, true};
        QTest::newRow("a large picture is held as it came")
            << QStringList{"image/png"} << QList<QByteArray>{noise(1024 * 1024)}
            << QList<bool>{false};
        QTest::newRow("exactly at the threshold, and one byte over")
            << QStringList{"text/html", "text/rtf"} << QList<QByteArray>{html(at), html(at + 1)}
            << QList<bool>{false, true};
        QTest::newRow("an empty form beside a large one")
            << QStringList{"application/x-empty", "text/html"}
            << QList<QByteArray>{QByteArray(""), html(200 * 1024)} << QList<bool>{false, true};
        QTest::newRow("several large forms")
            << QStringList{"text/html", "text/rtf", "application/x-vendor", "image/bmp"}
            << QList<QByteArray>{html(1024 * 1024), "{\\rtf1 " + html(2 * 1024 * 1024),
                                 html(300 * 1024).toBase64(), noise(200 * 1024)}
            << QList<bool>{true, true, true, false};
    }

    void largeFormsHeldDeflated() {
        QFETCH(QStringList, names);
        QFETCH(QList<QByteArray>, forms);
        QFETCH(QList<bool>, deflated);
        QMimeData data;
        qint64 total = 0;
        for (qsizetype i = 0; i < names.size(); ++i) {
            data.setData(names[i], forms[i]);
            total += forms[i].size();
        }
        auto snapshot = TivClipboardSnapshot::fromMimeData(data, TivClipboardLimits());
        QCOMPARE(snapshot->formats().size(), size_t(names.size()));
        QCOMPARE(snapshot->bytes(), total);
        qint64 rawHeld = 0;
        for (qsizetype i = 0; i < names.size(); ++i) {
            QCOMPARE(snapshot->formats()[size_t(i)].mimeType, names[i]);
            QCOMPARE(snapshot->deflated(size_t(i)), deflated[i]);
            if (deflated[i]) // HTML shrinks by far more than this
                QVERIFY(snapshot->formats()[size_t(i)].data.size() < forms[i].size() / 4);
            else
                rawHeld += forms[i].size();
        }
        QVERIFY(snapshot->heldBytes() < total || rawHeld == total);

        QGuiApplication::clipboard()->setText(QStringLiteral("converted"));
        QVERIFY(snapshot->restore());
        QVERIFY(snapshot->isEmpty());
        const QMimeData *restored = QGuiApplication::clipboard()->mimeData();
        QVERIFY(restored);
        for (qsizetype i = 0; i < names.size(); ++i) {
            QVERIFY2(restored->hasFormat(names[i]), qPrintable(names[i]));
            QVERIFY2(restored->data(names[i]) == forms[i], qPrintable(names[i]));
        }
    }

    // The cap counts a large form's bytes as they came, not as held: one over it is still left
    // out and named.
    void capCountsBytesAsTheyCame() {
        QMimeData data;
        const QByteArray page = html(1024 * 1024);
        data.setData(QStringLiteral("text/plain"), "Word");
        data.setData(QStringLiteral("text/html"), page);
        data.setData(QStringLiteral("text/rtf"), page);
        TivClipboardLimits limits;
        limits.maxBytes = 4 + page.size() + page.size() / 2;
        const auto snapshot = TivClipboardSnapshot::fromMimeData(data, limits);
        QCOMPARE(snapshot->formats().size(), size_t(2));
        QCOMPARE(snapshot->bytes(), qint64(4 + page.size()));
        QCOMPARE(
            snapshot->leftOut(),
            QStringList{QStringLiteral("text/rtf (%1 bytes: over the limit)").arg(page.size())});
    }
};

QTEST_MAIN(TestTivClipboardSnapshot)
#include "tst_tivclipboardsnapshot.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tivclipboardsnapshot.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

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
};

QTEST_MAIN(TestTivClipboardSnapshot)
#include "tst_tivclipboardsnapshot.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures on a screen with two pixels a point: the @2x twins are used, at the same size in
// points as the 1x pictures.

#include "window/tivpictures.h"

#include <QApplication>
#include <QImage>
#include <QTest>

class TestTivPictures : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QCOMPARE(qApp->devicePixelRatio(), 2.0); }

    void twins_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("PicLogo") << "PicLogo" << QSize(128, 128);
        QTest::newRow("PicKeysA") << "PicKeysA" << QSize(100, 34);
        QTest::newRow("PicKeysB") << "PicKeysB" << QSize(100, 34);
        QTest::newRow("PicKeysC") << "PicKeysC" << QSize(100, 34);
        QTest::newRow("PicKeysD") << "PicKeysD" << QSize(100, 34);
    }

    void twins() {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        const QPixmap picture = TivPictures::Get(name);
        QCOMPARE(picture.devicePixelRatio(), 2.0);
        QCOMPARE(picture.size(), size * 2);
        QCOMPARE(picture.deviceIndependentSize().toSize(), size);
        // The very pixels of the twin, not the 1x picture scaled up. Both sides are compared as
        // the pixmap keeps them (premultiplied): going back to straight alpha rounds, and how it
        // rounds depends on the processor's instructions Qt picks.
        QCOMPARE(picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 QImage(TivPictures::Path(name, 2))
                     .convertToFormat(QImage::Format_ARGB32_Premultiplied));
        QCOMPARE(TivPictures::Get(name).cacheKey(), picture.cacheKey());
    }
};

int main(int argc, char *argv[]) {
    // Every screen of the offscreen platform gets two pixels a point.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestTivPictures test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tivpictures.moc"

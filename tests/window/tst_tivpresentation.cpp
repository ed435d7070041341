// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/tivtextcanvas.h"
#include "window/tivpresentation.h"

#include <QTest>

class TestTivPresentation : public QObject {
    Q_OBJECT

private slots:
    void fade_data() {
        QTest::addColumn<double>("start");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<int>("steps");
        QTest::addColumn<double>("end");
        QTest::newRow("fade in from 0 takes 5 steps") << 0.0 << true << 5 << 1.0;
        // Ten subtractions of 0.1 leave about 1e-16, so the eleventh step reaches 0.
        QTest::newRow("fade out from 1 takes 11 steps") << 1.0 << false << 11 << 0.0;
        QTest::newRow("already shown: one step clamps") << 1.0 << true << 1 << 1.0;
        QTest::newRow("already hidden: one step clamps") << 0.0 << false << 1 << 0.0;
        QTest::newRow("half way in") << 0.5 << true << 3 << 1.0;
    }

    void fade() {
        QFETCH(double, start);
        QFETCH(bool, visible);
        QFETCH(int, steps);
        QFETCH(double, end);
        double alpha = start;
        int taken = 0;
        bool finished = false;
        while (!finished && taken < 100) {
            finished = TivPresentation::FadeStep(alpha, visible);
            ++taken;
        }
        QCOMPARE(taken, steps);
        QCOMPARE(alpha, end);
    }

    void fadeReversesMidway() {
        double alpha = 1.0;
        QVERIFY(!TivPresentation::FadeStep(alpha, false));
        QVERIFY(!TivPresentation::FadeStep(alpha, false));
        QVERIFY(qAbs(alpha - 0.8) < 1e-9);
        QVERIFY(TivPresentation::FadeStep(alpha, true));
        QCOMPARE(alpha, 1.0);
    }

    void height_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("target");
        QTest::addColumn<QList<int>>("path");
        QList<int> up, down;
        for (int h = 220; h <= 400; h += 20)
            up << h;
        up << 400; // the eleventh step goes to 380 and snaps back to 400
        for (int h = 380; h >= 200; h -= 20)
            down << h;
        down << 200; // down to 180, then back to 200
        QTest::newRow("200 to 400 in 11 steps") << 200 << 400 << up;
        QTest::newRow("400 to 200 in 11 steps") << 400 << 200 << down;
        QTest::newRow("same height finishes at once") << 200 << 200 << QList<int>{200};
        QTest::newRow("not a multiple of 20")
            << 201 << 400 << QList<int>{221, 241, 261, 281, 301, 321, 341, 361, 381, 400};
    }

    void height() {
        QFETCH(int, start);
        QFETCH(int, target);
        QFETCH(QList<int>, path);
        int h = start;
        QList<int> seen;
        bool finished = false;
        while (!finished && seen.size() < 100) {
            finished = TivPresentation::HeightStep(h, target);
            seen << h;
        }
        QCOMPARE(seen, path);
        QCOMPARE(h, target);
    }

    void backgroundColours_data() {
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("transparency");
        QTest::newRow("active light") << true << false << 64;
        QTest::newRow("active dark") << true << true << 32;
        QTest::newRow("inactive light") << false << false << 128;
        QTest::newRow("inactive dark") << false << true << 64;
    }

    void backgroundColours() {
        QFETCH(bool, active);
        QFETCH(bool, dark);
        QFETCH(int, transparency);
        const QColor c = TivPresentation::BackgroundColor(active, dark);
        QCOMPARE(c.rgb() & 0xFFFFFF, 0u);
        QCOMPARE(c.alpha(), 255 - transparency);
    }

    // The arithmetic the legibility check below rests on.
    void contrastArithmetic() {
        QCOMPARE(TivPresentation::ContrastRatio(Qt::white, Qt::black), 21.0);
        QCOMPARE(TivPresentation::ContrastRatio(Qt::black, Qt::white), 21.0);
        QCOMPARE(TivPresentation::ContrastRatio(QColor(0x77, 0x77, 0x77), QColor(0x77, 0x77, 0x77)),
                 1.0);
        // #808080 behind #D3D3D3 (an inactive light panel over white, text without outline).
        QVERIFY(qAbs(TivPresentation::ContrastRatio(QColor(0xD3, 0xD3, 0xD3),
                                                    QColor(0x80, 0x80, 0x80)) -
                     2.6) < 0.05);
        const QColor half = TivPresentation::Over(QColor(0, 0, 0, 128), Qt::white);
        QVERIFY(qAbs(half.red() - 127) <= 1 && half.red() == half.blue());
        QCOMPARE(TivPresentation::Faded(QColor(0, 0, 0), 0.5).alpha(), 128);
    }

    // The text page's text against its immediate surroundings (its outline over the panel over
    // the desktop) reaches 4.5:1 in every state, over a white and over a black window behind.
    void textStandsOut_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QColor>("behind");
        for (const bool dark : {false, true})
            for (const bool active : {true, false})
                for (const QColor &behind : {QColor(Qt::white), QColor(Qt::black)})
                    QTest::addRow("%s %s over %s", dark ? "dark" : "light",
                                  active ? "active" : "inactive",
                                  behind == Qt::white ? "white" : "black")
                        << dark << active << behind;
        // No compositor: nothing shows behind, the panel is filled opaque (an invalid colour).
        for (const bool dark : {false, true})
            for (const bool active : {true, false})
                QTest::addRow("%s %s, no compositor", dark ? "dark" : "light",
                              active ? "active" : "inactive")
                    << dark << active << QColor();
    }

    void textStandsOut() {
        QFETCH(bool, dark);
        QFETCH(bool, active);
        QFETCH(QColor, behind);
        const QColor background = TivPresentation::BackgroundColor(active, dark);
        const QColor panel = behind.isValid() ? TivPresentation::Over(background, behind)
                                              : TivPresentation::OpaqueBackground(background);
        QCOMPARE(panel.alpha(), 255);
        const QColor outline = TivPresentation::Over(
            TivPresentation::Faded(TivTextCanvas::HaloColor, TivTextCanvas::HaloOpacity), panel);
        const double ratio = TivPresentation::ContrastRatio(TivTextCanvas::TextColor, outline);
        QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio)));
    }

    // Without a compositor the window is shaped to its rounded outline: the corners' pixels are
    // the desktop's, the edges between them and the inside the panel's.
    void roundedRegion_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("a page") << QSize(600, 200);
        QTest::newRow("the settings page") << QSize(600, 400);
        QTest::newRow("a height step below a page") << QSize(600, 180);
    }

    void roundedRegion() {
        QFETCH(QSize, size);
        const QRegion shape = TivPresentation::RoundedRegion(size, 8);
        const int right = size.width() - 1, bottom = size.height() - 1;
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(1, 1), QPoint(right, 0), QPoint(right - 1, 1), QPoint(0, bottom),
              QPoint(1, bottom - 1), QPoint(right, bottom), QPoint(right - 1, bottom - 1)})
            QVERIFY2(!shape.contains(corner),
                     qPrintable(QStringLiteral("%1,%2").arg(corner.x()).arg(corner.y())));
        for (const QPoint inside :
             {QPoint(size.width() / 2, 0), QPoint(size.width() / 2, bottom),
              QPoint(0, size.height() / 2), QPoint(right, size.height() / 2), QPoint(4, 4),
              QPoint(right - 4, bottom - 4), QPoint(size.width() / 2, size.height() / 2)})
            QVERIFY2(shape.contains(inside),
                     qPrintable(QStringLiteral("%1,%2").arg(inside.x()).arg(inside.y())));
        QCOMPARE(shape.boundingRect(), QRect(QPoint(0, 0), size));
    }
};

QTEST_GUILESS_MAIN(TestTivPresentation)
#include "tst_tivpresentation.moc"

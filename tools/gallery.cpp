// SPDX-License-Identifier: GPL-3.0-or-later
// A tool, not a test: renders every custom control in each of its states to PNG files, at 1x and
// 2x, for a person to look at. Writes into the folder named by TIV_GALLERY_DIR (nothing when
// unset):
//   TIV_GALLERY_DIR=/tmp/gallery QT_QPA_PLATFORM=offscreen build/tests/tiv_gallery
#include "controls/tivcolor.h"
#include "controls/tiviconbutton.h"
#include "controls/tivslider.h"
#include "controls/tivswitch.h"
#include "controls/tivtextcanvas.h"

#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <functional>

namespace {

// The colours the window answers with while the program is active, in the dark appearance.
const QColor kAccent(0x0A, 0x5F, 0xFE);
const QColor kDisabled(0x5C, 0x5C, 0x5C);
const QColor kBackdrop(0x26, 0x26, 0x26);
const QColor kLabel(0x9A, 0x9A, 0x9A);

// One picture: rows of cells, each cell one control in one state, on the window's dark backdrop.
class Sheet {
public:
    Sheet(QSize cell, int columns, int rows, qreal scale)
        : mCell(cell), mImage(QSize(cell.width() * columns, cell.height() * rows) * scale,
                              QImage::Format_ARGB32_Premultiplied) {
        mImage.setDevicePixelRatio(scale);
        mImage.fill(kBackdrop);
    }

    // Draws `w` centred in cell (column, row), with a caption under it when there is room.
    void put(QWidget &w, int column, int row, const QString &caption = {}) {
        const QPoint cellOrigin(column * mCell.width(), row * mCell.height());
        const int captionHeight = caption.isEmpty() ? 0 : 14;
        const QPoint at = cellOrigin + QPoint((mCell.width() - w.width()) / 2,
                                              (mCell.height() - captionHeight - w.height()) / 2);
        QPainter p(&mImage);
        w.render(&p, at, QRegion(), QWidget::DrawChildren);
        if (captionHeight) {
            QFont f = p.font();
            f.setPixelSize(10);
            p.setFont(f);
            p.setPen(kLabel);
            p.drawText(QRect(cellOrigin.x(), cellOrigin.y() + mCell.height() - captionHeight,
                             mCell.width(), captionHeight),
                       Qt::AlignCenter, caption);
        }
    }

    bool save(const QString &path) const { return mImage.save(path); }

private:
    QSize mCell;
    QImage mImage;
};

void press(QWidget &w) {
    const QPointF at(w.width() / 2.0, w.height() / 2.0);
    QMouseEvent e(QEvent::MouseButtonPress, at, w.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

QString paragraph() {
    QString text;
    while (text.size() < TivTextCanvas::MaxLength)
        text += QStringLiteral("The quick brown fox jumps over the lazy dog while the clipboard "
                               "keeps its plain text. ");
    return text;
}

} // namespace

class TestGallery : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void iconButtons_data() { scales(); }
    void iconButtons();
    void switches_data() { scales(); }
    void switches();
    void sliders_data() { scales(); }
    void sliders();
    void textCanvas_data() { scales(); }
    void textCanvas();

private:
    void scales() {
        QTest::addColumn<int>("scale");
        QTest::newRow("1x") << 1;
        QTest::newRow("2x") << 2;
    }
    QString file(const QString &name, int scale) const {
        return mDir.filePath(QStringLiteral("%1@%2x.png").arg(name).arg(scale));
    }
    QDir mDir;
};

void TestGallery::initTestCase() {
    const QString dir = qEnvironmentVariable("TIV_GALLERY_DIR");
    if (dir.isEmpty())
        QSKIP("TIV_GALLERY_DIR is not set: no pictures written");
    QVERIFY(QDir().mkpath(dir));
    mDir = QDir(dir);
}

// Columns: the six icons with their window settings; rows: rest, pressed, switched on.
void TestGallery::iconButtons() {
    QFETCH(int, scale);
    struct Setting {
        const char *name;
        bool useActiveColor;
        QColor selectColor;
    };
    const Setting settings[] = {{"quit", false, QColor(0xB3, 0xB3, 0xB3)},
                                {"settings", true, {}},
                                {"help", true, {}},
                                {"about", true, {}},
                                {"delete", false, QColor(0xFF, 0x00, 0x00)},
                                {"grid", true, {}}};
    const char *states[] = {"rest", "pressed", "on"};
    Sheet sheet(QSize(84, 44), 6, 3, scale);
    for (int type = 0; type < 6; ++type)
        for (int state = 0; state < 3; ++state) {
            TivIconButton b;
            b.setButtonType(TivIcon(type));
            b.setUseActiveColor(settings[type].useActiveColor);
            if (settings[type].selectColor.isValid())
                b.setSelectColor(settings[type].selectColor);
            QObject::connect(&b, &TivIconButton::ActiveColor, &b, [](QColor &c) { c = kAccent; });
            if (state == 1)
                press(b);
            if (state == 2)
                b.setValue(true);
            sheet.put(b, type, state,
                      QStringLiteral("%1 %2").arg(settings[type].name, states[state]));
        }
    QVERIFY(sheet.save(file(QStringLiteral("iconbuttons"), scale)));
}

// Off, half-way and on, 40 x 20 as on the settings page.
void TestGallery::switches() {
    QFETCH(int, scale);
    Sheet sheet(QSize(90, 44), 3, 1, scale);
    const struct {
        const char *caption;
        bool value;
        int elapsedMs;
    } states[] = {{"off", false, 0}, {"half-way on", true, 50}, {"on", true, 1000}};
    for (int i = 0; i < 3; ++i) {
        qint64 now = 1'000'000;
        TivSwitch sw;
        sw.resize(40, 20);
        sw.setClock([&now] { return now; });
        QObject::connect(&sw, &TivSwitch::ActiveColor, &sw,
                         [&sw](QColor &c) { c = sw.Value() ? kAccent : kDisabled; });
        sw.ensurePolished();
        sw.AnimationStep();
        sw.setValue(states[i].value);
        now += qint64(states[i].elapsedMs) * 1000;
        sw.AnimationStep();
        sheet.put(sw, i, 0, QString::fromLatin1(states[i].caption));
    }
    QVERIFY(sheet.save(file(QStringLiteral("switch"), scale)));
}

// The time slider of the settings page (100 x 18, range 1 to 20) at several values, and pressed.
void TestGallery::sliders() {
    QFETCH(int, scale);
    TivColor::TivdarkMode = true;
    const struct {
        const char *caption;
        int value;
        bool pressed;
    } states[] = {{"1", 1, false},
                  {"2", 2, false},
                  {"10", 10, false},
                  {"20", 20, false},
                  {"10 pressed", 10, true}};
    Sheet sheet(QSize(130, 44), 5, 1, scale);
    for (int i = 0; i < 5; ++i) {
        TivSlider slider;
        slider.resize(100, 18);
        QObject::connect(&slider, &TivSlider::ActiveColor, &slider, [](QColor &c) { c = kAccent; });
        // In the window's order: the initial value, the range, then the value from the settings.
        slider.setValue(2);
        slider.setMinimum(1);
        slider.setMaximum(20);
        slider.ensurePolished();
        slider.setValue(states[i].value);
        if (states[i].pressed)
            press(slider);
        sheet.put(slider, i, 0, QString::fromLatin1(states[i].caption));
    }
    QVERIFY(sheet.save(file(QStringLiteral("slider"), scale)));
}

// The window's text page (560 x 350) with texts of each kind.
void TestGallery::textCanvas() {
    QFETCH(int, scale);
    QStringList tall;
    for (int i = 1; i <= 40; ++i)
        tall << QStringLiteral("Line %1 of a long list").arg(i);
    const struct {
        const char *name;
        QString text;
    } cases[] = {{"word", QStringLiteral("Purlex")},
                 {"sentence", QStringLiteral("Plain text on the clipboard, at last.")},
                 {"lines", QStringLiteral("Tiv Purlex\nconverts\nthe clipboard")},
                 {"paragraph", paragraph()},
                 {"tall", tall.join(u'\n')},
                 {"empty", QString()}};
    for (const auto &c : cases) {
        TivTextCanvas canvas;
        canvas.resize(560, 350);
        canvas.setValue(c.text);
        Sheet sheet(canvas.size(), 1, 1, scale);
        sheet.put(canvas, 0, 0);
        QVERIFY(sheet.save(file(QStringLiteral("textcanvas-%1").arg(c.name), scale)));
    }
}

QTEST_MAIN(TestGallery)
#include "gallery.moc"

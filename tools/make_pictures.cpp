// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the program's pictures and writes them as PNG files, each at 1x and 2x:
//   PicLogo (128 x 128)                  the logo of the about page
//   PicKeysA .. PicKeysD (100 x 34)      the key combinations of the pop-up's four entries,
//                                        as two key caps with the names a Linux keyboard carries
//
// Everything is drawn in points on a painter scaled by the pixel ratio, so both sizes come from
// the same geometry. The key names use DejaVu Sans (Debian's fonts-dejavu-core).
//
//   g++ -std=c++20 -fPIC tools/make_pictures.cpp -o /tmp/make_pictures
//       $(pkg-config --cflags --libs Qt6Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/make_pictures resources/pictures [preview-folder]
//
// With a preview folder, each picture is also written there scaled up 4 times over a dark
// backdrop like the window's, for looking at them closely.

#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>
#include <functional>

namespace {

using Draw = std::function<void(QPainter &)>;

QImage render(QSize points, int ratio, const Draw &draw) {
    QImage image(points * ratio, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                     QPainter::SmoothPixmapTransform);
    p.scale(ratio, ratio);
    draw(p);
    p.end();
    return image;
}

// A soft shadow under a shape: the shape drawn a few times, growing and fading.
void softShadow(QPainter &p, const QPainterPath &shape, QPointF offset, int layers, qreal spread,
                int alpha) {
    p.save();
    p.setPen(Qt::NoPen);
    for (int i = layers; i >= 1; --i) {
        const qreal grow = spread * i / layers;
        QPainterPathStroker stroker;
        stroker.setWidth(2 * grow);
        stroker.setJoinStyle(Qt::RoundJoin);
        QPainterPath blurred = shape.united(stroker.createStroke(shape));
        p.setBrush(QColor(0, 0, 0, alpha / layers));
        p.drawPath(blurred.translated(offset));
    }
    p.restore();
}

QRectF capFace(const QRectF &cap) {
    return cap.adjusted(1.5, 1, -1.5, -3);
}

// The font of the key names: as large as 11 pixels, smaller when a name would leave no margin
// on its face.
QFont keyFont(const QRectF &face, const QStringList &names) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    font.setHintingPreference(QFont::PreferNoHinting);
    for (const QString &name : names)
        while (font.pixelSize() > 9 &&
               QFontMetricsF(font).horizontalAdvance(name) > face.width() - 8)
            font.setPixelSize(font.pixelSize() - 1);
    return font;
}

// One key cap: a light top face on a darker base that gives it depth, with its name.
void keyCap(QPainter &p, const QRectF &r, const QString &name, const QFont &font) {
    const qreal radius = 5;
    QPainterPath whole;
    whole.addRoundedRect(r, radius, radius);
    softShadow(p, whole, QPointF(0, 1), 3, 1.5, 90);

    // The base (the cap's sides), seen below the face.
    p.setPen(QPen(QColor(0x6E, 0x74, 0x7C), 0.8));
    p.setBrush(QColor(0xA9, 0xAF, 0xB7));
    p.drawPath(whole);

    // The face, a little inset and lifted.
    const QRectF face = capFace(r);
    QLinearGradient faceFill(face.topLeft(), face.bottomLeft());
    faceFill.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
    faceFill.setColorAt(1, QColor(0xE4, 0xE7, 0xEB));
    p.setPen(QPen(QColor(0xC4, 0xC9, 0xD0), 0.6));
    p.setBrush(faceFill);
    p.drawRoundedRect(face, radius - 1, radius - 1);

    p.setFont(font);
    p.setPen(QColor(0x2B, 0x2F, 0x36));
    p.drawText(face.adjusted(0, 0, 0, 0.5), Qt::AlignCenter, name);
}

Draw keyPair(const QString &first, const QString &second) {
    return [first, second](QPainter &p) {
        // Two caps of equal width with a "+" between them, filling 100 x 34.
        const qreal top = 3, height = 27, plus = 14;
        const qreal width = (100 - 2 - plus) / 2;
        const QRectF left(1, top, width, height);
        const QRectF right(1 + width + plus, top, width, height);
        const QFont font = keyFont(capFace(left), {first, second});
        keyCap(p, left, first, font);
        keyCap(p, right, second, font);

        // The "+": two rounded bars, light for the window's dark background.
        const QPointF centre(1 + width + plus / 2, top + (height - 3) / 2 + 0.5);
        p.setPen(QPen(QColor(0xE8, 0xEC, 0xF2), 2.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(centre + QPointF(-3.5, 0), centre + QPointF(3.5, 0));
        p.drawLine(centre + QPointF(0, -3.5), centre + QPointF(0, 3.5));
    };
}

// The logo: a blue rounded square holding a clipboard; on the sheet a bold "T" over three plain
// lines of text.
void logo(QPainter &p) {
    const QRectF tile(8, 6, 112, 112);
    QPainterPath tileShape;
    tileShape.addRoundedRect(tile, 26, 26);
    softShadow(p, tileShape, QPointF(0, 3), 6, 4, 110);

    QLinearGradient tileFill(tile.topLeft(), tile.bottomRight());
    tileFill.setColorAt(0, QColor(0x4F, 0xA8, 0xFF));
    tileFill.setColorAt(1, QColor(0x1C, 0x4F, 0xD6));
    p.setPen(Qt::NoPen);
    p.setBrush(tileFill);
    p.drawPath(tileShape);

    // A gentle sheen over the upper half of the tile.
    p.save();
    p.setClipPath(tileShape);
    QRadialGradient sheen(QPointF(40, 10), 110);
    sheen.setColorAt(0, QColor(255, 255, 255, 70));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(sheen);
    p.drawRect(tile);
    p.restore();
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), 25.5, 25.5);

    // The board and its sheet.
    const QRectF board(33, 27, 62, 78);
    QPainterPath boardShape;
    boardShape.addRoundedRect(board, 9, 9);
    softShadow(p, boardShape, QPointF(0, 2), 4, 3, 90);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x13, 0x37, 0x9A));
    p.drawPath(boardShape);

    const QRectF sheet = board.adjusted(5, 7, -5, -5);
    QLinearGradient sheetFill(sheet.topLeft(), sheet.bottomLeft());
    sheetFill.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
    sheetFill.setColorAt(1, QColor(0xE9, 0xF0, 0xFA));
    p.setBrush(sheetFill);
    p.drawRoundedRect(sheet, 5, 5);

    // The clip at the top of the board.
    const QRectF clip(50, 20, 28, 13);
    QLinearGradient clipFill(clip.topLeft(), clip.bottomLeft());
    clipFill.setColorAt(0, QColor(0xF4, 0xF6, 0xF9));
    clipFill.setColorAt(1, QColor(0xB9, 0xC3, 0xD1));
    p.setPen(QPen(QColor(0x0F, 0x2C, 0x7A), 1.2));
    p.setBrush(clipFill);
    p.drawRoundedRect(clip, 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x13, 0x37, 0x9A));
    p.drawRoundedRect(QRectF(58, 23.5, 12, 3.5), 1.75, 1.75);

    // The "T", built from two bars so that it looks the same whatever fonts are installed.
    const QColor ink(0x1C, 0x4F, 0xD6);
    p.setBrush(ink);
    p.drawRoundedRect(QRectF(49, 44, 30, 8), 2, 2);
    p.drawRoundedRect(QRectF(60, 44, 8, 28), 2, 2);

    // Plain text: three bare lines, the last one shorter.
    p.setBrush(QColor(0x9A, 0xA8, 0xBD));
    p.drawRoundedRect(QRectF(46, 79, 36, 4), 2, 2);
    p.drawRoundedRect(QRectF(46, 87, 36, 4), 2, 2);
    p.drawRoundedRect(QRectF(46, 95, 22, 4), 2, 2);
}

bool save(const QImage &image, const QString &path) {
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// The picture scaled up 4 times over the window's dark translucent background.
QImage preview(const QImage &picture) {
    QImage out(picture.size() * 4, QImage::Format_ARGB32_Premultiplied);
    out.fill(QColor(0x5A, 0x7A, 0x9A)); // the desktop behind the window
    QPainter p(&out);
    p.fillRect(out.rect(), QColor(0, 0, 0, 223)); // the active window's black at alpha 32
    p.drawImage(out.rect(), picture);
    return out;
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER [PREVIEW-FOLDER]\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const QString previewDir = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (!out.exists() && !QDir().mkpath(out.path()))
        return 1;

    struct Picture {
        const char *name;
        QSize size;
        Draw draw;
    };
    const Picture pictures[] = {
        {"PicLogo", QSize(128, 128), logo},
        {"PicKeysA", QSize(100, 34), keyPair(QStringLiteral("Alt"), QStringLiteral("Shift"))},
        {"PicKeysB", QSize(100, 34), keyPair(QStringLiteral("Super"), QStringLiteral("Shift"))},
        {"PicKeysC", QSize(100, 34), keyPair(QStringLiteral("Ctrl"), QStringLiteral("Shift"))},
        {"PicKeysD", QSize(100, 34), keyPair(QStringLiteral("Ctrl"), QStringLiteral("Alt"))},
    };
    bool ok = true;
    for (const Picture &picture : pictures) {
        const QString name = QString::fromLatin1(picture.name);
        const QImage one = render(picture.size, 1, picture.draw);
        const QImage two = render(picture.size, 2, picture.draw);
        ok &= save(one, out.filePath(name + QStringLiteral(".png")));
        ok &= save(two, out.filePath(name + QStringLiteral("@2x.png")));
        if (!previewDir.isEmpty()) {
            QDir().mkpath(previewDir);
            ok &= save(preview(two), QDir(previewDir).filePath(name + QStringLiteral("@2x.png")));
            ok &= save(preview(one), QDir(previewDir).filePath(name + QStringLiteral(".png")));
        }
    }
    return ok ? 0 : 1;
}

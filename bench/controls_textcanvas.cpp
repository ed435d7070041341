// SPDX-License-Identifier: GPL-3.0-or-later
// Time of one paint of the text canvas at the window's size (560 x 350), for a paragraph of 800
// characters (drawn at the smallest size, wrapped) and for one short word (drawn at the largest),
// and the cost of the size search alone: the plain loop against the faster search.
#include "controls/tivtextcanvas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

void report(const char *what, int runs, const std::function<void()> &job) {
    job(); // warm the font and glyph caches
    std::vector<double> ms;
    ms.reserve(runs);
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        job();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    double sum = 0;
    for (double v : ms)
        sum += v;
    std::sort(ms.begin(), ms.end());
    std::printf("%-44s mean %7.3f ms   median %7.3f ms   (%d runs)\n", what, sum / runs,
                ms[ms.size() / 2], runs);
}

QString paragraph() {
    const QString sentence = QStringLiteral(
        "The quick brown fox jumps over the lazy dog while the clipboard keeps its plain text. ");
    QString text;
    while (text.size() < TivTextCanvas::MaxLength)
        text += sentence;
    return text.left(TivTextCanvas::MaxLength);
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const QSize area(560, 350);
    TivTextCanvas canvas;
    canvas.resize(area);
    QImage image(area, QImage::Format_ARGB32_Premultiplied);
    const int runs = 300;

    const struct {
        const char *name;
        QString text;
    } cases[] = {{"800-character paragraph", paragraph()},
                 {"one sentence", QStringLiteral("Plain text on the clipboard, at last.")},
                 {"one short word", QStringLiteral("Purlex")}};

    for (const auto &c : cases) {
        canvas.setValue(c.text);
        std::printf("%s: drawn at %d points\n", c.name,
                    TivTextCanvas::LayoutFor(c.text, area, canvas.font(), &canvas).size);
        report("  paint (render into an image)", runs, [&] {
            image.fill(Qt::transparent);
            canvas.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        });
        report("  size search, plain loop", runs,
               [&] { TivTextCanvas::FitSize(c.text, area, canvas.font(), &canvas); });
        report("  size search, faster search", runs,
               [&] { TivTextCanvas::FastFitSize(c.text, area, canvas.font(), &canvas); });
    }
    return 0;
}

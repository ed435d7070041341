// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivpresentation.h"

#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace TivPresentation {

bool FadeStep(double &alpha, bool visible) {
    if (visible) {
        alpha += 0.2;
        if (alpha >= 1.0) {
            alpha = 1.0;
            return true;
        }
    } else {
        alpha -= 0.1;
        if (alpha <= 0.0) {
            alpha = 0.0;
            return true;
        }
    }
    return false;
}

bool HeightStep(int &height, int target) {
    bool finish;
    if (height < target) {
        height += 20;
        finish = height > target;
    } else {
        height -= 20;
        finish = height < target;
    }
    if (finish)
        height = target;
    return finish;
}

QColor BackgroundColor(bool active, bool dark) {
    int transparency;
    if (active)
        transparency = dark ? 32 : 64;
    else
        transparency = dark ? 64 : 128;
    return WithTransparency(QColor(0, 0, 0), transparency);
}

QColor OpaqueBackground(const QColor &background) {
    return Over(background, QColor(64, 64, 64));
}

QRegion RoundedRegion(QSize size, int radius) {
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
    return QRegion(path.toFillPolygon().toPolygon());
}

QColor Over(const QColor &top, const QColor &bottom) {
    const double a = top.alphaF();
    const auto mix = [a](double t, double b) { return t * a + b * (1.0 - a); };
    return QColor::fromRgbF(float(mix(top.redF(), bottom.redF())),
                            float(mix(top.greenF(), bottom.greenF())),
                            float(mix(top.blueF(), bottom.blueF())));
}

QColor Faded(QColor color, double opacity) {
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

double ContrastRatio(const QColor &a, const QColor &b) {
    const auto luminance = [](const QColor &c) {
        const auto linear = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace TivPresentation

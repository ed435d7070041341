#include "tivpresentation.h"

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

} // namespace TivPresentation

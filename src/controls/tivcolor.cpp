#include "tivcolor.h"

#include "platform/tivplatform.h"

namespace TivColor {

bool TivdarkMode = false;
bool AppActive = false;

namespace {
int mTivappleColor = 0;
}

bool TivappleColor() {
    if (mTivappleColor != 0)
        return mTivappleColor == 1;
    const bool has = TivPlatform::instance().hasAccentColor();
    mTivappleColor = has ? 1 : -1;
    return has;
}

QColor TivaccentColor() {
    if (TivappleColor())
        return TivPlatform::instance().accentColor();
    return TivdarkMode ? QColor(10, 95, 254) : QColor(48, 131, 251);
}

QColor TivdisabledControlColor() {
    return TivdarkMode ? QColor(92, 92, 92) : QColor(172, 172, 172);
}

QColor TivFrameFillColor() {
    return TivdarkMode ? QColor(16, 16, 16) : QColor(56, 56, 56);
}

void ResetCache() {
    mTivappleColor = 0;
}

} // namespace TivColor

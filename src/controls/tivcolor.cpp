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
    if (TivappleColor()) {
        // Looked up at every call, so a new choice shows at the next paint. A desktop that has
        // dropped its accent colour since the first question gets the fixed blue below.
        const QColor accent = TivPlatform::instance().accentColor();
        if (accent.isValid())
            return accent;
    }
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

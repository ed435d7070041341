#include "tivclipboardreader.h"

#include "dummy/tivqtclipboardreader.h"
#ifdef TIV_BACKEND_x11
#include "x11/tivx11clipboard.h"
#endif

#include <QGuiApplication>

TivClipboardReader::~TivClipboardReader() = default;

std::unique_ptr<TivClipboardReader> TivClipboardReader::create() {
#ifdef TIV_BACKEND_x11
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto reader = std::make_unique<TivX11Clipboard>();
        if (reader->isValid())
            return reader;
    }
#endif
    return std::make_unique<TivQtClipboardReader>();
}

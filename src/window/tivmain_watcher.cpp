// The key-combination watcher's tick and the clipboard conversion, wired to the window.

#include "tivmain.h"

#include "platform/tivplatform.h"

void Main::TimerKeyboard_Action() {}

bool Main::KeySts() const {
    return false;
}

void Main::ConvertClipboard() {}

void Main::WritePlainClipboard(const QString &) {}

void Main::Activate() {
    TivPlatform::instance().activateWindow(this);
}

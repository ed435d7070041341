#include "app/tivapp.h"
#include "app/tivquitsignals.h"
#include "strings/tivstrings.h"
#include "window/tivmain.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tiv Purlex"));
    QApplication::setOrganizationName(QStringLiteral("Morvane Software"));
    TivStrings::InstallTranslators(application);

    App app;
    app.Open();

    Main window;
    // A signal (logout, kill, Ctrl+C) closes the window the normal way, which saves the
    // settings. The window is usually hidden then (faded out), and closing a hidden window does
    // not end the program by itself, so quit explicitly.
    TivQuitSignals::Install([&window] {
        window.close();
        QCoreApplication::quit();
    });
    window.Open();
    window.show();
    return QApplication::exec();
}

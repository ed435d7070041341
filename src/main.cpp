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
    window.Open();
    window.show();

    // A signal closes the window the normal way, which saves the settings; the program then
    // ends with its last window.
    TivQuitSignals::Install([&window] { window.close(); });
    return QApplication::exec();
}

#include "tivmain.h"

#include "config/tivconfig.h"
#include "strings/tivstrings.h"

#include <QCloseEvent>

Main::Main(QWidget *parent) : QWidget(parent) {
    setWindowTitle(Cons_Title());
    resize(600, 400);
}

void Main::Open() {}

void Main::closeEvent(QCloseEvent *event) {
    TivConfig::Write();
    event->accept();
}

#pragma once

#include <QWidget>

// The program's one window.
class Main : public QWidget {
    Q_OBJECT
public:
    explicit Main(QWidget *parent = nullptr);

    // Window open: native set-up, settings into the controls, first page.
    void Open();

protected:
    void closeEvent(QCloseEvent *event) override;
};

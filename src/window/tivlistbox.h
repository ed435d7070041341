#pragma once

#include <QTreeWidget>

// The two-column list of the predefined text editor: column 0 shows the row number (drawn, not
// stored), column 1 the editable button name. Rows can be dragged into a new order; each row
// carries a tag (Qt::UserRole of column 0).
class TivListBox : public QTreeWidget {
    Q_OBJECT
public:
    explicit TivListBox(QWidget *parent = nullptr);

    static constexpr int TagRole = Qt::UserRole;

signals:
    // Rows were dropped at a new position; the list applies the move right after this signal.
    void DragReorderRows();
    void MouseEnter();
    void MouseExit();

protected:
    void dropEvent(QDropEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
};

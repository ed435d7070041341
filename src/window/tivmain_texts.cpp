// The predefined texts: the button page, the clear button of the text page, and the editor on
// the settings page.

#include "tivmain.h"

#include "config/tivconfig.h"
#include "controls/tiviconbutton.h"
#include "controls/tivtextcanvas.h"
#include "controls/tivtimer.h"
#include "strings/tivstrings.h"
#include "texts/tivrecords.h"
#include "tivlistbox.h"
#include "tivpagepanel.h"

#include <QPlainTextEdit>
#include <QPushButton>

void Main::ConnectTextsHandlers() {
    for (int i = 0; i < 15; ++i)
        connect(ButtonClip[i], &QPushButton::clicked, this, [this, i] { ButtonClip_Action(i); });
    connect(ListButton, &QTreeWidget::itemSelectionChanged, this, &Main::ListButton_Change);
    connect(ListButton, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        ListButton_CellAction(ListButton->indexOfTopLevelItem(item), column);
    });
    connect(DetailArea, &QPlainTextEdit::textChanged, this, &Main::DetailArea_TextChange);
    connect(ListButton, &TivListBox::DragReorderRows, this, &Main::ListButton_DragReorderRows);
}

void Main::SubReadButtons() {
    for (int n = 1; n <= TivRecords::SlotCount; ++n) {
        QPushButton *button = ButtonClip[n - 1];
        if (!TivConfig::HasKey(TivRecords::KeyOfSlot(n))) {
            button->setText(QString());
            button->setEnabled(false);
            continue;
        }
        const TivRecords::Record record = TivRecords::ReadSlot(n);
        button->setText(record.name);
        button->setEnabled(TivRecords::IsUsable(record.text));
    }
}

void Main::ButtonClip_Action(int index) {
    const QString text = TivRecords::ReadSlot(index + 1).text;
    TivText->setValue(text);
    WritePlainClipboard(text);
    MainPanel->setValue(0);
    NudgeHeight();
}

void Main::TivDelete_Action() {
    WritePlainClipboard(QString());
    const QString pad(10, QLatin1Char(' '));
    TivText->setValue(pad + Cons_Deleted() + pad);
    NudgeHeight();
    TimerInfo->setMode(1);
}

void Main::SubReadList() {}

void Main::ListButton_Change() {}

void Main::ListButton_CellAction(int, int) {}

void Main::DetailArea_TextChange() {}

bool Main::ListButton_DragReorderRows() {
    TimerUpdateButtons->setMode(1);
    return false;
}

void Main::TimerUpdateButtons_Action() {
    TimerUpdateButtons->setMode(0);
}

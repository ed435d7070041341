// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivinfopage.h"

#include "strings/tivstrings.h"
#include "tivlabel.h"
#include "tivpictures.h"
#include "tivshape.h"

using namespace TivPageKit;

TivInfoPage::TivInfoPage(QWidget *parent) : TivPanelPage(parent) {
    const QColor grey = rgb(0xCCCCCC);
    mHeadline = makeLabel(this, Cons_Info(), grey);
    mHeadline->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    mAnchors.place(mHeadline, 20, 30, 560, 60, LTR);
    mKeysPicture = new TivShape(this);
    mAnchors.place(mKeysPicture, 250, 100, 100, 34, LT);
    mKeysLine = makeLabel(this, Cons_Info1(), rgb(0x66CCFF), 16);
    mKeysLine->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    mKeysLine->setWordWrap(true);
    mAnchors.place(mKeysLine, 20, 145, 560, 50, LTR);
}

void TivInfoPage::showKeys(TivKeyCombination keys, const QString &name) {
    QString info = Cons_Info1();
    const qsizetype marker = info.indexOf(QLatin1String("$$"));
    if (marker >= 0)
        info.replace(marker, 2, name);
    mKeysLine->setText(info);
    // One picture per combination, in the order of their values.
    static const char *const pictures[] = {"PicKeysA", "PicKeysB", "PicKeysC", "PicKeysD"};
    const int index = static_cast<int>(keys);
    if (index < 0 || index > 3)
        return;
    mKeysPicture->setBackdrop(TivPictures::Get(QString::fromLatin1(pictures[index])));
    // The picture shows the keys: a screen reader reads their names.
    mKeysPicture->setAccessibleName(name);
}

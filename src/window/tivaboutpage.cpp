// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivaboutpage.h"

#include "strings/tivstrings.h"
#include "tivlabel.h"
#include "tivpictures.h"
#include "tivshape.h"

#include <QKeyEvent>

using namespace TivPageKit;

const QUrl TivAboutPage::ProductPage(
    QStringLiteral("https://www.morvanesoftware.com/apps/products-purlex/index.html"));

TivAboutPage::TivAboutPage(QWidget *parent) : TivPanelPage(parent) {
    const QColor grey = rgb(0xCCCCCC);
    mLogo = new TivShape(this);
    mLogo->setBackdrop(TivPictures::Get(QStringLiteral("PicLogo")));
    mLogo->setAccessibleName(Cons_Title());
    mAnchors.place(mLogo, 36, 44, 128, 128, LT);
    mName = makeLabel(this, Cons_Title(), rgb(0xFFFFFF), 32);
    {
        QFont font = mName->font();
        font.setBold(true);
        mName->setFont(font);
    }
    mAnchors.place(mName, 200, 32, 380, 50, LT);
    mVersionLine = makeLabel(this, QStringLiteral("Version"), grey);
    mAnchors.place(mVersionLine, 200, 82, 380, 20, LT);
    mLink = makeLabel(this, ProductPage.host(), rgb(0x66CCFF));
    {
        QFont font = mLink->font();
        font.setUnderline(true);
        mLink->setFont(font);
    }
    mLink->setTakesPresses(true);
    // Tab reaches the link, and Enter or Space opens it as a click does.
    mLink->setFocusPolicy(Qt::StrongFocus);
    mLink->setToolTip(ProductPage.toString());
    mLink->installEventFilter(this);
    markFocus(mLink, 3);
    mAnchors.place(mLink, 200, 118, 300, 20, LT);
    mCopyright = makeLabel(this, Cons_Copyright(), grey);
    mAnchors.place(mCopyright, 200, 150, 380, 15, LT);
    mRights = makeLabel(this, Cons_AllRights(), grey);
    mAnchors.place(mRights, 200, 165, 380, 15, LT);

    // A click is a press and a release inside the link; a press that is dragged off opens
    // nothing.
    connect(mLink, &TivLabel::MouseUp, this, [this](QPoint pos) {
        if (pos.x() > 0 && pos.x() < mLink->width() && pos.y() > 0 && pos.y() < mLink->height())
            emit productPageChosen();
    });
}

bool TivAboutPage::eventFilter(QObject *watched, QEvent *event) {
    if (watched == mLink && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
             key->key() == Qt::Key_Space) &&
            !(key->modifiers() & ~Qt::KeypadModifier)) {
            if (!key->isAutoRepeat())
                emit productPageChosen();
            return true;
        }
    }
    return TivPanelPage::eventFilter(watched, event);
}

void TivAboutPage::showVersion(const QString &version, const QString &processor) {
    mVersionLine->setText(QStringLiteral("Version ") + version + QStringLiteral(" - ") + processor);
}

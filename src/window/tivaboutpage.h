// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "window/tivpagekit.h"

#include <QUrl>

class TivLabel;
class TivShape;

// The about page: the logo, the program's name, its version line, the product page's address
// (a link) and the rights.
class TivAboutPage : public TivPanelPage {
    Q_OBJECT
public:
    // The address the link opens.
    static const QUrl ProductPage;

    explicit TivAboutPage(QWidget *parent = nullptr);

    // The version line: the program's version and the processor it runs on.
    void showVersion(const QString &version, const QString &processor);

    TivShape *logo() const { return mLogo; }
    TivLabel *name() const { return mName; }
    TivLabel *versionLine() const { return mVersionLine; }
    TivLabel *link() const { return mLink; }
    TivLabel *copyright() const { return mCopyright; }
    TivLabel *rights() const { return mRights; }

signals:
    // The link was clicked (pressed and released over it), or Enter or Space pressed on it.
    void productPageChosen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TivShape *mLogo = nullptr;
    TivLabel *mName = nullptr;
    TivLabel *mVersionLine = nullptr;
    TivLabel *mLink = nullptr;
    TivLabel *mCopyright = nullptr;
    TivLabel *mRights = nullptr;
};

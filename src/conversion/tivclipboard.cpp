// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivclipboard.h"

#include "conversion/tivcase.h"
#include "conversion/tivhtmltext.h"
#include "platform/tivclipboardfactory.h"
#include "platform/tivplatformlog.h"

#include <QElapsedTimer>

namespace {
// What the preparation on the reader's side made of one read.
struct PreparedText {
    QString text;
    // The HTML source's length, when the text was decoded from HTML.
    qsizetype htmlChars = -1;
    std::optional<TivCaseMode> mode;
    QString caseChanged;
};
} // namespace

TivClipboard::TivClipboard(std::unique_ptr<TivClipboardReader> reader)
    : mReader(reader ? std::move(reader) : TivClipboardFactory::create()) {
    // Runs on the reader's threads; shares nothing with this object but the case wanted.
    mReader->prepareWith([wanted = mPreparedCase](TivClipboardContent &content) {
        PreparedText prepared;
        if (content.kind == TivClipboardContent::Html) {
            prepared.htmlChars = content.data.size();
            prepared.text = TivHtmlText::toPlainText(content.data);
            // The source is of no more use: it goes as soon as possible.
            content.data = QString();
        } else {
            prepared.text = content.data;
        }
        const TivCaseMode mode = wanted->load();
        if (mode != TivCaseMode::None && prepared.text.size() > LargeTextChars) {
            prepared.caseChanged = TivCase::Apply(mode, prepared.text);
            prepared.mode = mode;
        }
        content.prepared = std::move(prepared);
    });
}

TivClipboard::~TivClipboard() = default;

std::optional<QString> TivClipboard::read(bool onlyWhenChanged) {
    const quint64 changes = mReader->changeCount();
    if (mOwnWrite) {
        // What we wrote is what a read would find, as long as nobody else copied since.
        if (mReader->ownsClipboard()) {
            mReadAtChange = changes;
            return mLast;
        }
        mOwnWrite = false;
    }
    const bool changed = !mHaveRead || mWritten || changes != mReadAtChange;
    // An owner that did not answer, or whose text was too large, is not asked again before
    // something new is copied.
    if (!changed && (mGaveUp || onlyWhenChanged))
        return mLast;

    mHaveRead = true;
    mWritten = false;
    mReadAtChange = changes;
    // No need to hold two large texts while reading; but a text that others hold anyway costs
    // nothing to keep, and lets an unchanged text stay one string.
    std::optional<QString> previous;
    if (mLast && !mLast->isDetached())
        previous = std::move(mLast);
    mLast.reset();
    TivClipboardContent content = mReader->read(ReadTimeoutMs);
    if (!onlyWhenChanged) {
        // The user asked for this text: wait for a read still under way, within bounds, so
        // that a large copy is converted by this press rather than found missing.
        QElapsedTimer waited;
        waited.start();
        while (content.kind == TivClipboardContent::TimedOut && mReader->readUnderWay() &&
               waited.elapsed() < PressWaitMs)
            content = mReader->read(ReadTimeoutMs);
    }
    mGaveUp = content.kind == TivClipboardContent::TimedOut ||
              content.kind == TivClipboardContent::TooLarge;
    // Only kinds and sizes go to the log, never the text.
    if (content.kind == TivClipboardContent::TimedOut && mReader->readUnderWay())
        qCDebug(tivClipboard) << "The clipboard's owner is still answering; the read goes on";
    else if (content.kind == TivClipboardContent::TimedOut)
        qCWarning(tivClipboard) << "The clipboard's owner did not answer in time; the"
                                << mReader->backendName() << "reader leaves it until the next copy";
    else if (content.kind == TivClipboardContent::TooLarge)
        qCWarning(tivClipboard) << "The clipboard holds more than the" << mReader->backendName()
                                << "reader takes; left alone until the next copy";
    std::optional<PreparedText> prepared;
    if (PreparedText *p = std::any_cast<PreparedText>(&content.prepared))
        prepared = std::move(*p);
    QString text;
    if (prepared) {
        text = std::move(prepared->text);
        if (prepared->htmlChars >= 0)
            qCDebug(tivClipboard) << "No plain text on the clipboard: HTML of"
                                  << prepared->htmlChars << "characters gave" << text.size();
    } else if (content.kind == TivClipboardContent::PlainText) {
        text = content.data;
    } else if (content.kind == TivClipboardContent::Html) {
        text = TivHtmlText::toPlainText(content.data);
        qCDebug(tivClipboard) << "No plain text on the clipboard: HTML of" << content.data.size()
                              << "characters gave" << text.size();
    }
    content = TivClipboardContent();
    if (previous && text == *previous)
        text = *previous;
    previous.reset();
    if (!text.isEmpty())
        mLast = std::move(text);
    mCase.reset();
    if (mLast && prepared && prepared->mode)
        mCase = PreparedCase{*mLast, *prepared->mode, std::move(prepared->caseChanged)};
    return mLast;
}

std::optional<QString> TivClipboard::readText() {
    return read(false);
}

bool TivClipboard::hasText() {
    return read(true).has_value();
}

QString TivClipboard::changedText() {
    mWriteUnseen = false;
    return read(true).value_or(QString());
}

bool TivClipboard::hasUnreadChange() {
    const quint64 changes = mReader->changeCount();
    if (mWriteUnseen)
        return true;
    if (mOwnWrite && mReader->ownsClipboard())
        return false;
    return !mHaveRead || mWritten || mOwnWrite || changes != mReadAtChange;
}

void TivClipboard::writePlainText(const QString &text) {
    // Each backend writes in its own way (the compositor's, or the toolkit's with the X server's
    // times); the text is never logged.
    if (!mReader->writePlainText(text))
        qCWarning(tivClipboard) << "The system did not take this program's clipboard write ("
                                << mReader->backendName() << "clipboard)";
    mGaveUp = false;
    mLast.reset();
    mCase.reset();
    mWriteUnseen = true;
    if (mReader->ownsClipboard()) {
        // Ours: reads answer with the text itself from now on.
        mOwnWrite = true;
        mWritten = false;
        mHaveRead = true;
        mReadAtChange = mReader->changeCount();
        if (!text.isEmpty())
            mLast = text;
    } else {
        mOwnWrite = false;
        mWritten = true;
    }
}

QString TivClipboard::caseChanged(TivCaseMode mode, const QString &text) const {
    if (mCase && mCase->mode == mode && mCase->source.constData() == text.constData() &&
        mCase->source.size() == text.size())
        return mCase->changed;
    return TivCase::Apply(mode, text);
}

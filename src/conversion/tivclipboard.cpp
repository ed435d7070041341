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

bool TivClipboard::caughtUp(bool mayWait, qint64 &waitedMs) {
    waitedMs = 0;
    if (mCatchUp == 0)
        return true;
    const bool first = mayWait && !mCatchUpWaited;
    QElapsedTimer waited;
    waited.start();
    if (first)
        mCatchUpWaited = true;
    const bool done = mReader->caughtUp(mCatchUp, first ? mReader->windowWait() : 0);
    waitedMs = waited.elapsed();
    if (done) {
        mCatchUp = 0;
        return true;
    }
    if (first)
        qCDebug(tivClipboard).noquote()
            << "A press waits for the" << mReader->backendName()
            << "reader to have the notices of the copies made before it";
    return false;
}

void TivClipboard::pressed() {
    mCatchUp = mReader->askCatchUp();
    mCatchUpWaited = false;
}

std::optional<QString> TivClipboard::read(bool onlyWhenChanged) {
    // A press decides on the clipboard as every copy made before it left it; the automatic
    // check, which follows the notices themselves, does not wait for that.
    qint64 waitedMs = 0;
    if (!caughtUp(!onlyWhenChanged, waitedMs))
        return onlyWhenChanged ? mLast : std::nullopt;
    // The window waits a frame in all: the read gets what the catch-up left of it.
    struct WindowWaitCut {
        TivClipboardReader &reader;
        int frameMs;
        ~WindowWaitCut() { reader.setWindowWait(frameMs); }
    };
    std::optional<WindowWaitCut> cut;
    if (waitedMs > 0) {
        cut.emplace(WindowWaitCut{*mReader, mReader->windowWait()});
        mReader->setWindowWait(int(std::max<qint64>(0, cut->frameMs - waitedMs)));
    }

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
    if (!changed && !mReading) {
        // The read a press waited for has ended, perhaps answering the automatic check first:
        // the press takes that answer.
        if (!onlyWhenChanged && mPressWaits) {
            mPressWaits = false;
            return mLast;
        }
        // An owner that did not answer, or whose text was too large, is not asked again before
        // something new is copied.
        if (mGaveUp || onlyWhenChanged)
            return mLast;
    }

    if (changed || !mReading) {
        mHaveRead = true;
        mWritten = false;
        mReadAtChange = changes;
        mGaveUp = false;
        mNotAnswered = false;
        mTooLarge = false;
        // No need to hold two large texts while reading; but a text that others hold anyway
        // costs nothing to keep, and lets an unchanged text stay one string.
        mPrevious.reset();
        if (mLast && !mLast->isDetached())
            mPrevious = std::move(mLast);
        mLast.reset();
        mSource = TivClipboardForm();
    }
    // A read already going on for this content is joined: the reader only looks whether it has
    // ended.
    const bool wasReading = mReading && !changed;
    TivClipboardContent content = mReader->read(ReadTimeoutMs);
    mReading = content.kind == TivClipboardContent::TimedOut && mReader->readUnderWay();
    if (mReading) {
        if (!onlyWhenChanged)
            mPressWaits = true;
        // Only kinds and sizes go to the log, never the text.
        if (!wasReading)
            qCDebug(tivClipboard)
                << "The clipboard's owner is still answering; the read goes on in the background";
        return std::nullopt;
    }
    if (!onlyWhenChanged)
        mPressWaits = false;
    mGaveUp = content.kind == TivClipboardContent::TimedOut ||
              content.kind == TivClipboardContent::TooLarge;
    mNotAnswered = content.kind == TivClipboardContent::TimedOut;
    mTooLarge = content.kind == TivClipboardContent::TooLarge;
    if (content.kind == TivClipboardContent::TimedOut)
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
    TivClipboardForm source = std::move(content.source);
    content = TivClipboardContent();
    if (mPrevious && text == *mPrevious)
        text = *mPrevious;
    mPrevious.reset();
    // A source held as the text is that same text: one string for both.
    if (!source.text.isNull())
        source.text = text;
    if (!text.isEmpty()) {
        mLast = std::move(text);
        mSource = std::move(source);
    }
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

std::optional<TivClipboardForm> TivClipboard::lastSource() {
    if (reading() || mOwnWrite || mWritten || !mHaveRead || !mLast ||
        (mSource.data.isEmpty() && mSource.text.isEmpty()) ||
        mReader->changeCount() != mReadAtChange)
        return std::nullopt;
    return mSource;
}

bool TivClipboard::hasUnreadChange() {
    const quint64 changes = mReader->changeCount();
    if (mWriteUnseen || mReading || mCatchUp != 0)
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
    mNotAnswered = false;
    mTooLarge = false;
    mReading = false;
    mPressWaits = false;
    mCatchUp = 0;
    mPrevious.reset();
    mLast.reset();
    mSource = TivClipboardForm();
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

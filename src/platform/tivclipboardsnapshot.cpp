// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivclipboardsnapshot.h"
#include "tivdeflate.h"
#include "tivplatformlog.h"
#ifdef TIV_BACKEND_x11
#include "x11/tivx11connection.h"
#include "x11/tivx11forms.h"
#endif

#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

QClipboard *toolkitClipboard() {
    // Without a GUI application (a test, a tool) there is no toolkit clipboard.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance())
               ? QGuiApplication::clipboard()
               : nullptr;
}

// Forms the toolkit makes up from the others (a decoded picture, its own internal forms): they
// come back by themselves when the others are put back.
bool derived(const QString &mimeType) {
    return mimeType.startsWith(QLatin1String("application/x-qt-")) ||
           mimeType == QLatin1String("TARGETS") || mimeType == QLatin1String("MULTIPLE") ||
           mimeType == QLatin1String("TIMESTAMP") || mimeType == QLatin1String("SAVE_TARGETS");
}

#ifdef TIV_BACKEND_x11
// The toolkit offers its plain text under every text target (UTF8_STRING, STRING, TEXT, ...)
// from one "text/plain" form: keep the owner's UTF-8 text as that form, and leave out the
// targets the toolkit makes up from it.
bool madeFromPlainText(const QByteArray &target) {
    return target == "STRING" || target == "TEXT" || target == "COMPOUND_TEXT" ||
           target == "text/plain;charset=utf-8" || target == "text/plain";
}
#endif

} // namespace

void TivClipboardSnapshot::deflateLarge(const QByteArray *shared) {
    // The bytes as they came of each format deflated so far, to find the ones that share them.
    std::vector<std::pair<QByteArray, size_t>> done;
    for (size_t i = 0; i < mFormats.size(); ++i) {
        Format &format = mFormats[i];
        QByteArray &data = format.data;
        if (format.deflatedFrom >= 0 || data.size() <= DeflateAbove ||
            (shared && data.isSharedWith(*shared)))
            continue;
        const auto same = std::find_if(done.begin(), done.end(),
                                       [&](const auto &d) { return d.first.isSharedWith(data); });
        if (same != done.end()) {
            data = mFormats[same->second].data;
            format.deflatedFrom = mFormats[same->second].deflatedFrom;
            continue;
        }
        QByteArray deflated = tivDeflate(data);
        if (deflated.isEmpty())
            continue;
        format.deflatedFrom = data.size();
        done.emplace_back(std::exchange(data, std::move(deflated)), i);
    }
}

std::vector<TivClipboardSnapshot::Format> TivClipboardSnapshot::inflatedForms() {
    std::vector<Format> forms = std::exchange(mFormats, {});
    mBytes = 0;
    std::vector<Format> inflated;
    inflated.reserve(forms.size());
    // Formats that share their deflated bytes share them inflated: each is inflated once.
    std::vector<std::pair<QByteArray, QByteArray>> done; // deflated, inflated
    for (size_t i = 0; i < forms.size(); ++i) {
        Format &form = forms[i];
        if (const qsizetype size = std::exchange(form.deflatedFrom, -1); size >= 0) {
            const auto same = std::find_if(done.begin(), done.end(), [&](const auto &d) {
                return d.first.isSharedWith(form.data);
            });
            std::optional<QByteArray> bytes =
                same != done.end() ? same->second : tivInflate(form.data, size);
            if (!bytes) {
                qCWarning(tivClipboard).noquote()
                    << QStringLiteral("Not restored: %1 (%2 bytes: its kept copy could not be "
                                      "inflated)")
                           .arg(form.mimeType)
                           .arg(size);
                continue;
            }
            QByteArray deflated = std::exchange(form.data, *std::move(bytes));
            done.emplace_back(std::move(deflated), form.data);
        }
        inflated.push_back(std::move(form));
    }
    return inflated;
}

qint64 TivClipboardSnapshot::heldBytes() const {
    qint64 held = 0;
    for (size_t i = 0; i < mFormats.size(); ++i) {
        const bool sharesEarlier =
            std::any_of(mFormats.begin(), mFormats.begin() + qsizetype(i), [&](const Format &f) {
                return !f.data.isEmpty() && f.data.isSharedWith(mFormats[i].data);
            });
        if (!sharesEarlier)
            held += mFormats[i].data.size() + mFormats[i].text.size() * qsizetype(sizeof(QChar));
    }
    return held;
}

std::unique_ptr<TivClipboardSnapshot>
TivClipboardSnapshot::fromMimeData(const QMimeData &data, const TivClipboardLimits &limits) {
    auto snapshot = std::make_unique<TivClipboardSnapshot>();
    const QDeadlineTimer deadline(limits.totalTimeoutMs);
    for (const QString &mimeType : data.formats()) {
        if (derived(mimeType))
            continue;
        if (deadline.hasExpired()) {
            snapshot->mLeftOut << QStringLiteral("%1 (not read: out of time)").arg(mimeType);
            continue;
        }
        QByteArray bytes = data.data(mimeType);
        if (snapshot->mBytes + bytes.size() > limits.maxBytes) {
            snapshot->mLeftOut
                << QStringLiteral("%1 (%2 bytes: over the limit)").arg(mimeType).arg(bytes.size());
            continue;
        }
        snapshot->mBytes += bytes.size();
        snapshot->mFormats.push_back({mimeType, std::move(bytes)});
    }
    snapshot->deflateLarge();
    return snapshot;
}

std::unique_ptr<TivClipboardSnapshot>
TivClipboardSnapshot::readEveryForm(TivClipboardReader &reader) {
    auto snapshot = std::make_unique<TivClipboardSnapshot>();
    std::vector<Format> forms;
    snapshot->mThroughReader = true;
    const bool read = reader.readEveryForm(AnswerMs, BudgetMs, forms, snapshot->mLeftOut);
    for (Format &form : forms) {
        // The text under its several names is most often the same bytes: held once.
        const auto same = std::find_if(
            snapshot->mFormats.begin(), snapshot->mFormats.end(), [&](const Format &kept) {
                return kept.deflatedFrom == form.deflatedFrom && kept.data == form.data;
            });
        if (same != snapshot->mFormats.end())
            form.data = same->data;
        else // deflated as it came where it is large
            snapshot->mBytes += form.deflatedFrom >= 0 ? form.deflatedFrom : form.data.size();
        snapshot->mFormats.push_back(std::move(form));
    }
    if (!read)
        return nullptr;
    snapshot->deflateLarge();
    return snapshot;
}

#ifdef TIV_BACKEND_x11
std::unique_ptr<TivClipboardSnapshot>
TivClipboardSnapshot::readX11Forms(const QByteArray &display, const TivClipboardLimits &limits,
                                   const std::atomic<bool> *abandon,
                                   const TivClipboardForm *known) {
    std::vector<TivX11Form> forms;
    auto snapshot = std::make_unique<TivClipboardSnapshot>();
    std::optional<TivX11Form> readAlready;
    if (known)
        readAlready = TivX11Form{known->mimeType.toLatin1(), known->data, true};
    if (!tivX11ReadForms(display, limits, AnswerMs, abandon, forms, snapshot->mLeftOut,
                         readAlready ? &*readAlready : nullptr))
        return nullptr;
    const bool hasUtf8 = std::any_of(forms.begin(), forms.end(),
                                     [](const TivX11Form &f) { return f.target == "UTF8_STRING"; });
    for (TivX11Form &form : forms) {
        QString mimeType = QString::fromLatin1(form.target);
        if (form.target == "UTF8_STRING")
            mimeType = QStringLiteral("text/plain");
        else if (form.target == "text/plain" && !hasUtf8)
            ; // the owner's only plain text
        else if (madeFromPlainText(form.target))
            continue;
        if (form.given && known) {
            // What the conversion read: its bytes, or the text they are the UTF-8 of.
            snapshot->mBytes += known->data.size() + known->text.size() * qsizetype(sizeof(QChar));
            snapshot->mFormats.push_back({mimeType, known->data, known->text});
            continue;
        }
        // Deflated as it came where it is large.
        snapshot->mBytes += form.deflatedFrom >= 0 ? form.deflatedFrom : form.data.size();
        snapshot->mFormats.push_back(
            {mimeType, std::move(form.data), QString(), form.deflatedFrom});
    }
    // What the conversion read stays shared with it.
    snapshot->deflateLarge(known ? &known->data : nullptr);
    return snapshot;
}
#endif

struct TivClipboardSnapshot::Reading::Shared {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::unique_ptr<TivClipboardSnapshot> snapshot;
    std::atomic<bool> abandon{false};

    void finish(std::unique_ptr<TivClipboardSnapshot> read) {
        {
            std::lock_guard lock(mutex);
            snapshot = std::move(read);
            done = true;
        }
        ended.notify_all();
    }
};

TivClipboardSnapshot::Reading::~Reading() {
    if (mThread.joinable()) {
        mShared->abandon = true;
        mThread.join();
    }
}

bool TivClipboardSnapshot::Reading::done() const {
    std::lock_guard lock(mShared->mutex);
    return mShared->done;
}

bool TivClipboardSnapshot::Reading::wait(int ms) {
    std::unique_lock lock(mShared->mutex);
    return mShared->ended.wait_for(lock, std::chrono::milliseconds(std::max(ms, 0)),
                                   [this] { return mShared->done; });
}

std::unique_ptr<TivClipboardSnapshot> TivClipboardSnapshot::Reading::take() {
    std::lock_guard lock(mShared->mutex);
    if (!mShared->done || !mShared->snapshot)
        return nullptr;
    std::unique_ptr<TivClipboardSnapshot> snapshot = std::move(mShared->snapshot);
    snapshot->logKept();
    if (snapshot->isEmpty())
        return nullptr;
    return snapshot;
}

std::unique_ptr<TivClipboardSnapshot::Reading>
TivClipboardSnapshot::start(TivClipboardReader &reader, std::function<void()> onDone,
                            std::optional<TivClipboardForm> known) {
    std::unique_ptr<Reading> reading(new Reading);
    reading->mShared = std::make_shared<Reading::Shared>();
    const auto inBackground = [&](std::function<std::unique_ptr<TivClipboardSnapshot>()> read) {
        reading->mThread = std::thread(
            [shared = reading->mShared, read = std::move(read), onDone = std::move(onDone)] {
                shared->finish(read());
                if (onDone && !shared->abandon)
                    onDone();
            });
    };
    // A reader that reads every format itself does so on its own thread; it is only waited for
    // on this one.
    if (reader.handlesEveryForm()) {
        inBackground([&reader] { return readEveryForm(reader); });
        return reading;
    }
    TivClipboardLimits limits = reader.limits();
    limits.totalTimeoutMs = std::min(limits.totalTimeoutMs, BudgetMs);
    QClipboard *clipboard = toolkitClipboard();
    if (!clipboard) {
        reading->mShared->finish(nullptr);
        return reading;
    }
#ifdef TIV_BACKEND_x11
    // On X11 the owner is asked directly, over a connection of our own: the toolkit keeps the
    // list of forms of the copy it last saw, and may not have heard of a newer one.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        inBackground([shared = reading->mShared.get(), limits, display = tivQtDisplayName(),
                      known = std::move(known)] {
            return readX11Forms(display, limits, &shared->abandon, known ? &*known : nullptr);
        });
        return reading;
    }
#endif
    // The toolkit learns of a new owner through its own connection's events, which may still
    // wait in its queue when the program's watcher has already seen the copy: let it take them
    // first, or it would answer with the formats of the copy before (or its own). Only the
    // window system's and timers' events run here, no input and no requests from outside.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                    QEventLoop::ExcludeSocketNotifiers);
    const QMimeData *data = clipboard->mimeData(QClipboard::Clipboard);
    reading->mShared->finish(data ? fromMimeData(*data, limits) : nullptr);
    return reading;
}

void TivClipboardSnapshot::logKept() const {
    // Names and sizes only: the content is the user's.
    qCDebug(tivClipboard).noquote()
        << QStringLiteral("Kept the clipboard's %1 formats, %2 bytes, to restore (%3 held)")
               .arg(mFormats.size())
               .arg(mBytes)
               .arg(heldBytes());
    for (const QString &left : mLeftOut)
        qCWarning(tivClipboard).noquote() << "Not kept for restoring:" << left;
}

bool TivClipboardSnapshot::restore(TivClipboardReader *reader) {
    if (reader && mThroughReader) {
        std::vector<Format> forms = inflatedForms();
        for (Format &format : forms) {
            if (!format.text.isNull())
                format.data = std::exchange(format.text, QString()).toUtf8();
        }
        return reader->writeEveryForm(std::move(forms));
    }
    QClipboard *clipboard = toolkitClipboard();
    if (!clipboard)
        return false;
    auto *data = new QMimeData;
    for (Format &format : inflatedForms()) {
        // A form held as its text is offered as the toolkit offers a text: as its UTF-8, made
        // for each program that pastes it.
        if (!format.text.isNull())
            data->setText(std::exchange(format.text, QString()));
        else
            data->setData(format.mimeType, std::exchange(format.data, QByteArray()));
    }
    clipboard->setMimeData(data, QClipboard::Clipboard);
    return true;
}

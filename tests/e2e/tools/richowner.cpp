// SPDX-License-Identifier: GPL-3.0-or-later
// A clipboard owner for the end-to-end tests and benchmarks: it puts styled text (text/html and
// text/plain) or a picture on the X11 clipboard the way a word processor or browser would, and
// stays until it is killed.
//
//   tiv_richowner [--text TEXT] [--html HTML] [--text-file FILE] [--html-file FILE] [--image]
//
// With --image alone it offers only image/png. Files are read as UTF-8.
//
// It reports on standard output, one line each, flushed at once:
//   owned T        it holds the clipboard (after start and after each "take")
//   request T      the first request of another program for the clipboard's forms or data since
//                  it last took the clipboard
//   lost T         another program has taken the clipboard
// T is the wall-clock time when it happened, in seconds since the epoch with microseconds, the
// form of bash's $EPOCHREALTIME, so that scripts can subtract their own times from it.
// Commands on standard input, one a line:
//   take           puts the same content on the clipboard again (a fresh copy)
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

// One line with the time of the event.
void report(const char *event) {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::printf("%s %lld.%06ld\n", event, static_cast<long long>(ts.tv_sec), ts.tv_nsec / 1000);
    std::fflush(stdout);
}

struct Content {
    QString text;
    QString html;
    bool hasText = false;
    bool hasHtml = false;
    QByteArray png;
};

// Notes the first time another program asks for the forms or the data.
class WatchedMimeData : public QMimeData {
public:
    mutable bool armed = false;

    QStringList formats() const override {
        noteRequest();
        return QMimeData::formats();
    }

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override {
        noteRequest();
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    void noteRequest() const {
        if (!armed)
            return;
        // Only the first call after arming counts.
        armed = false;
        report("request");
    }
};

// Qt does not always tell its program that another one has taken the clipboard: it ignores the
// notices when the new owner gave the same X timestamp as it did. So on every selection clear
// and every extension event (XFixes reports each new owner) the owner is looked up directly.
class Owner : public QObject, public QAbstractNativeEventFilter {
public:
    explicit Owner(Content content) : mContent(std::move(content)) {
        connect(QApplication::clipboard(), &QClipboard::changed, this, &Owner::checkOwner);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override {
        if (mOwned && eventType == "xcb_generic_event_t") {
            const uint8_t type = static_cast<xcb_generic_event_t *>(message)->response_type & 0x7F;
            if (type == XCB_SELECTION_CLEAR || type >= 64)
                QTimer::singleShot(0, this, &Owner::checkOwner);
        }
        return false;
    }

    void checkOwner() {
        // mimeData() asks the X server who owns the clipboard: it is our data only while we do.
        if (mOwned && QApplication::clipboard()->mimeData(QClipboard::Clipboard) != mData) {
            mOwned = false;
            report("lost");
        }
    }

    void take(int attempt = 0) {
        auto *data = new WatchedMimeData;
        if (mContent.hasText)
            data->setText(mContent.text);
        if (mContent.hasHtml)
            data->setHtml(mContent.html);
        if (!mContent.png.isEmpty())
            data->setData(QStringLiteral("image/png"), mContent.png);
        mData = data;
        mOwned = false;
        QApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
        confirm(attempt);
    }

private:
    // The X server may refuse the first attempt while Qt's idea of the time is stale; try again
    // until the clipboard is ours.
    void confirm(int attempt) {
        if (QApplication::clipboard()->ownsClipboard() &&
            QApplication::clipboard()->mimeData(QClipboard::Clipboard) == mData) {
            mOwned = true;
            mData->armed = true;
            report("owned");
            return;
        }
        if (attempt >= 50) {
            report("failed");
            QCoreApplication::exit(2);
            return;
        }
        QTimer::singleShot(20, this, [this, attempt] {
            if (!QApplication::clipboard()->ownsClipboard())
                take(attempt + 1);
            else
                confirm(attempt + 1);
        });
    }

    Content mContent;
    WatchedMimeData *mData = nullptr;
    bool mOwned = false;
};

bool readUtf8File(const QString &path, QString &into) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    into = QString::fromUtf8(file.readAll());
    return true;
}

QByteArray smallPng() {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(qRgb(200, 40, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    Content content;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--image")) {
            content.png = smallPng();
        } else if (arg == QLatin1String("--text") && hasValue) {
            content.text = args[++i];
            content.hasText = true;
        } else if (arg == QLatin1String("--html") && hasValue) {
            content.html = args[++i];
            content.hasHtml = true;
        } else if (arg == QLatin1String("--text-file") && hasValue) {
            content.hasText = readUtf8File(args[++i], content.text);
            if (!content.hasText) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(args[i]));
                return 2;
            }
        } else if (arg == QLatin1String("--html-file") && hasValue) {
            content.hasHtml = readUtf8File(args[++i], content.html);
            if (!content.hasHtml) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(args[i]));
                return 2;
            }
        } else {
            std::fprintf(stderr,
                         "usage: tiv_richowner [--text TEXT] [--html HTML] [--text-file FILE] "
                         "[--html-file FILE] [--image]\n");
            return 2;
        }
    }
    if (!content.hasText && !content.hasHtml && content.png.isEmpty()) {
        std::fprintf(stderr, "nothing to offer\n");
        return 2;
    }

    Owner owner(std::move(content));
    QTimer::singleShot(0, &owner, [&owner] { owner.take(); });

    // Commands on standard input; at its end the owner simply stays.
    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&commands, &QSocketNotifier::activated, &owner, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            commands.setEnabled(false);
            return;
        }
        pending.append(buffer, n);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (line == "take")
                owner.take();
        }
    });
    return QApplication::exec();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivspellcheck.h"

#include "app/tivapp.h"
#include "platform/tivplatform.h"
#include "strings/tivstrings.h"

#include <hunspell/hunspell.hxx>

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

// At most this many suggestions head the context menu.
constexpr int MaxSuggestions = 6;
// Longer runs of letters are no words (a pasted key, a line of x's) and are not checked: each
// would cost a dictionary look-up and a cache entry as long as itself at every keystroke.
constexpr int MaxWordLength = 64;
// A dictionary (several megabytes in memory for French) is let go this long after the editor was
// hidden: long enough for a look at another page and back, short against a day at rest.
constexpr int DefaultReleaseDelayMs = 60000;

int &releaseDelayMs() {
    static int delay = DefaultReleaseDelayMs;
    return delay;
}

QStringList &dictionaryFolders() {
    static QStringList folders;
    return folders;
}

QString &wordListFile() {
    static QString file;
    return file;
}

Q_LOGGING_CATEGORY(lcSpelling, "tiv.spelling")

// Calls `word` with the start and length of each word of `text` worth checking: words with a
// letter and no digit (no part numbers, no "2nd"), apostrophes inside a word kept.
void forEachWord(const QString &text, const std::function<void(int, int)> &word) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    int start = 0;
    while (finder.toNextBoundary() >= 0) {
        const int end = static_cast<int>(finder.position());
        bool letter = false;
        bool digit = false;
        for (int i = start; i < end; ++i) {
            letter = letter || text.at(i).isLetter();
            digit = digit || text.at(i).isDigit();
        }
        // Words glued to '@', '/' or '\\' are parts of addresses and paths, not words.
        const auto glued = [&text](int i) {
            return i >= 0 && i < text.size() &&
                   (text.at(i) == u'@' || text.at(i) == u'/' || text.at(i) == u'\\');
        };
        if (letter && !digit && end - start <= MaxWordLength && !glued(start - 1) && !glued(end))
            word(start, end - start);
        start = end;
    }
}

} // namespace

TivSpellCheck::TivSpellCheck(QPlainTextEdit *editor, const QString &locale)
    : QSyntaxHighlighter(editor->document()), mEditor(editor), mLocale(locale) {
    mEditor->installEventFilter(this);
    mEditor->viewport()->installEventFilter(this);
    mRelease = new QTimer(this);
    mRelease->setSingleShot(true);
    connect(mRelease, &QTimer::timeout, this, &TivSpellCheck::release);
    // Now rather than in the pass Qt would make at the next turn of the event loop, which
    // would report the document as changed.
    recheck();
}

TivSpellCheck::~TivSpellCheck() = default;

void TivSpellCheck::SetWordListFile(const QString &path) {
    wordListFile() = path;
}

QString TivSpellCheck::WordListFile() {
    if (!wordListFile().isEmpty())
        return wordListFile();
    const App *app = App::instance();
    if (!app || app->ConfigFile().isEmpty())
        return QString();
    return QFileInfo(app->ConfigFile()).dir().filePath(QStringLiteral("Words.txt"));
}

QStringList TivSpellCheck::ParseWordList(const QByteArray &contents) {
    QStringList words;
    for (const QByteArray &line : contents.split('\n')) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString word = QString(utf8.decode(line)).trimmed();
        if (utf8.hasError() || word.isEmpty() || word.size() > MaxWordLength)
            continue;
        if (std::any_of(word.begin(), word.end(),
                        [](QChar ch) { return ch.isSpace() || ch.isNull(); }))
            continue;
        words << word;
    }
    return words;
}

void TivSpellCheck::SetDictionaryFolders(const QStringList &folders) {
    dictionaryFolders() = folders;
}

void TivSpellCheck::SetReleaseDelay(int ms) {
    releaseDelayMs() = ms < 0 ? DefaultReleaseDelayMs : ms;
}

QStringList TivSpellCheck::DictionaryFolders() {
    if (!dictionaryFolders().isEmpty())
        return dictionaryFolders();
    return QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                     QStringLiteral("hunspell"), QStandardPaths::LocateDirectory);
}

QString TivSpellCheck::FindDictionary(const QString &locale, const QStringList &folders) {
    const QString language = locale.section(u'_', 0, 0).toLower();
    if (language.isEmpty())
        return QString();
    QStringList names;
    if (locale.contains(u'_'))
        names << language + u'_' + locale.section(u'_', 1, 1).toUpper();
    // The language's usual dictionary, then the language alone (Debian's "fr").
    names << (language == QLatin1String("en") ? QStringLiteral("en_US")
                                              : language + u'_' + language.toUpper());
    names << language;
    for (const QString &name : names)
        for (const QString &folder : folders) {
            const QString dic = QDir(folder).filePath(name + QStringLiteral(".dic"));
            if (QFileInfo::exists(dic) &&
                QFileInfo::exists(QDir(folder).filePath(name + QStringLiteral(".aff"))))
                return dic;
        }
    // Any dictionary of the language, in the order of the folders, then of the names.
    for (const QString &folder : folders) {
        const QStringList found =
            QDir(folder).entryList({language + QStringLiteral("_*.dic")}, QDir::Files, QDir::Name);
        for (const QString &dic : found) {
            const QString path = QDir(folder).filePath(dic);
            if (QFileInfo::exists(path.chopped(4) + QStringLiteral(".aff")))
                return path;
        }
    }
    return QString();
}

bool TivSpellCheck::load() {
    if (mTried)
        return mHunspell != nullptr;
    mTried = true;
    const QString dic = FindDictionary(mLocale, DictionaryFolders());
    if (dic.isEmpty())
        return false;
    const QByteArray aff = QFile::encodeName(dic.chopped(4) + QStringLiteral(".aff"));
    auto hunspell = std::make_unique<Hunspell>(aff.constData(), QFile::encodeName(dic).constData());
    // Debian's dictionaries are UTF-8; older ones name an 8-bit set.
    const QByteArray encoding = QByteArray::fromStdString(hunspell->get_dict_encoding());
    auto encoder = std::make_unique<QStringEncoder>(encoding.constData());
    auto decoder = std::make_unique<QStringDecoder>(encoding.constData());
    if (!encoder->isValid() || !decoder->isValid())
        return false;
    mHunspell = std::move(hunspell);
    mEncoder = std::move(encoder);
    mDecoder = std::move(decoder);
    mDictionary = dic;
    loadWordList();
    return true;
}

// Lets the dictionary go while the editor is hidden; the marks drawn stay, and the next show of
// the editor reads the dictionary again and checks the text again, as the first show did.
void TivSpellCheck::release() {
    if (!mHunspell || mEditor->isVisible())
        return;
    mHunspell.reset();
    mEncoder.reset();
    mDecoder.reset();
    mKnown = {};
    mDictionary.clear();
    mTried = false;
    mDeferred = true;
    // Its many small blocks go back to the system, not only to the heap.
    TivPlatform::instance().releaseFreedMemory();
}

void TivSpellCheck::loadWordList() {
    const QString path = WordListFile();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        qCWarning(lcSpelling) << "the word list" << path << "cannot be read";
        return;
    }
    QByteArray contents = file.read(MaxWordListSize);
    // A line cut off at the limit is no word.
    if (!file.atEnd()) {
        qCWarning(lcSpelling) << "the word list" << path << "is read up to" << MaxWordListSize
                              << "bytes";
        contents.truncate(contents.lastIndexOf('\n') + 1);
    }
    for (const QString &word : ParseWordList(contents))
        acceptWord(word);
}

void TivSpellCheck::acceptWord(const QString &word) {
    const QByteArray encoded = mEncoder->encode(word);
    // A word the dictionary's character set cannot hold is never marked anyway.
    if (!mEncoder->hasError())
        mHunspell->add(encoded.toStdString());
    mEncoder->resetState();
}

bool TivSpellCheck::addToDictionary(const QString &word) {
    if (word.isEmpty())
        return false;
    if (load())
        acceptWord(word);
    // Until the end of the run whatever happens to the file.
    mAccepted.insert(word);
    mKnown.clear();
    recheck();

    const QString path = WordListFile();
    if (path.isEmpty())
        return false;
    // Appended, never rewritten: a list the user edited, or could not be read whole, keeps all
    // it held.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (QFileInfo(path).exists() && !QFileInfo(path).isFile()) {
        qCWarning(lcSpelling) << "the word list" << path << "is not a file";
        return false;
    }
    if (!file.open(QIODevice::ReadWrite)) {
        qCWarning(lcSpelling) << "the word list" << path
                              << "cannot be written:" << file.errorString();
        return false;
    }
    QByteArray line = word.toUtf8() + '\n';
    // The last word of a list written by hand may lack its line end.
    if (file.size() > 0 && file.seek(file.size() - 1) && file.read(1) != "\n")
        line.prepend('\n');
    if (!file.seek(file.size()) || file.write(line) != line.size() || !file.flush()) {
        qCWarning(lcSpelling) << "the word list" << path
                              << "cannot be written:" << file.errorString();
        return false;
    }
    return true;
}

void TivSpellCheck::ignoreWord(const QString &word) {
    if (word.isEmpty())
        return;
    mAccepted.insert(word);
    mKnown.clear();
    recheck();
}

QString TivSpellCheck::dictionary() {
    load();
    return mDictionary;
}

bool TivSpellCheck::isMisspelled(const QString &word) {
    if (!load())
        return false;
    if (mAccepted.contains(word))
        return false;
    const auto known = mKnown.constFind(word);
    if (known != mKnown.constEnd())
        return !*known;
    const QByteArray encoded = mEncoder->encode(word);
    // A word the dictionary's character set cannot hold is not judged.
    const bool right = mEncoder->hasError() || mHunspell->spell(encoded.toStdString());
    mEncoder->resetState();
    mKnown.insert(word, right);
    return !right;
}

QStringList TivSpellCheck::suggestions(const QString &word) {
    QStringList list;
    if (!load())
        return list;
    const QByteArray encoded = mEncoder->encode(word);
    mEncoder->resetState();
    for (const std::string &suggestion : mHunspell->suggest(encoded.toStdString())) {
        list << mDecoder->decode(QByteArray::fromStdString(suggestion));
        mDecoder->resetState();
        if (list.size() == MaxSuggestions)
            break;
    }
    return list;
}

QTextCursor TivSpellCheck::misspelledWordAt(int position) {
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid())
        return QTextCursor();
    const QString text = block.text();
    const int inBlock = position - block.position();
    QTextCursor found;
    forEachWord(text, [&](int start, int length) {
        // The cursor right after a word is still on it.
        if (found.isNull() && inBlock >= start && inBlock <= start + length &&
            isMisspelled(text.mid(start, length))) {
            found = QTextCursor(document());
            found.setPosition(block.position() + start);
            found.setPosition(block.position() + start + length, QTextCursor::KeepAnchor);
        }
    });
    return found;
}

void TivSpellCheck::highlightBlock(const QString &text) {
    // Reading a dictionary takes a moment: not while the window is being built.
    if (!mTried && !mEditor->isVisible()) {
        mDeferred = true;
        return;
    }
    if (!load())
        return;
    QTextCharFormat marked;
    marked.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    marked.setUnderlineColor(Qt::red);
    forEachWord(text, [&](int start, int length) {
        if (isMisspelled(text.mid(start, length)))
            setFormat(start, length, marked);
    });
}

// Marks the whole text again. Qt reports the new marks as a change of the document's contents
// (of every character, removed and added again); the document's signals stay quiet meanwhile,
// so that neither the text's record of what was typed nor the editor's "text changed" sees
// them. The layout is told directly and redraws the marks.
void TivSpellCheck::recheck() {
    const QSignalBlocker blocker(document());
    rehighlight();
}

bool TivSpellCheck::eventFilter(QObject *watched, QEvent *event) {
    if (watched == mEditor && event->type() == QEvent::Show) {
        mRelease->stop();
        if (mDeferred) {
            mDeferred = false;
            recheck();
        }
    } else if (watched == mEditor && event->type() == QEvent::Hide) {
        if (mHunspell)
            mRelease->start(releaseDelayMs());
    } else if (event->type() == QEvent::ContextMenu) {
        return showMenu(static_cast<QContextMenuEvent *>(event), watched != mEditor);
    }
    return QSyntaxHighlighter::eventFilter(watched, event);
}

// The editor's own menu, headed by the suggestions for the misspelled word under the pointer
// (or at the text cursor when the menu key opened it). False, leaving the menu to the editor,
// where there is no such word.
bool TivSpellCheck::showMenu(QContextMenuEvent *event, bool fromViewport) {
    if (!mEditor->isEnabled() || mEditor->isReadOnly())
        return false;
    const int position = event->reason() == QContextMenuEvent::Mouse && fromViewport
                             ? mEditor->cursorForPosition(event->pos()).position()
                             : mEditor->textCursor().position();
    const QTextCursor word = misspelledWordAt(position);
    if (word.isNull())
        return false;
    const QString misspelled = word.selectedText();
    const QStringList suggested = suggestions(misspelled);

    const std::unique_ptr<QMenu> menu(mEditor->createStandardContextMenu());
    QAction *first = menu->actions().value(0);
    const int start = word.selectionStart();
    const int end = word.selectionEnd();
    for (const QString &suggestion : suggested) {
        auto *action =
            new QAction(QString(suggestion).replace(u'&', QStringLiteral("&&")), menu.get());
        connect(action, &QAction::triggered, this, [this, start, end, suggestion] {
            // Through the editor's document, as typing would: one undo step, and the text's
            // own record of what the user typed follows.
            QTextCursor replace(document());
            replace.setPosition(start);
            replace.setPosition(end, QTextCursor::KeepAnchor);
            replace.insertText(suggestion);
            mEditor->setTextCursor(replace);
        });
        menu->insertAction(first, action);
    }
    if (!suggested.isEmpty())
        menu->insertSeparator(first);
    QAction *add = new QAction(Cons_AddToDictionary(), menu.get());
    connect(add, &QAction::triggered, this, [this, misspelled] { addToDictionary(misspelled); });
    menu->insertAction(first, add);
    QAction *ignore = new QAction(Cons_IgnoreWord(), menu.get());
    connect(ignore, &QAction::triggered, this, [this, misspelled] { ignoreWord(misspelled); });
    menu->insertAction(first, ignore);
    menu->insertSeparator(first);
    menu->exec(event->globalPos());
    return true;
}

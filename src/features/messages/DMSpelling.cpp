/*
 * Finds and loads hunspell's en_US dictionary off the screen's thread and answers spelling
 * questions against it. The constructor starts the static load task with a QPointer to itself; the
 * search runs through the folders in order in the background, then, if the object still exists,
 * stores the result (null when none was found), marks the search as ended and emits loaded. shared
 * keeps one instance for the process. isMisspelt encodes each word in the dictionary's declared
 * encoding before asking hunspell.
 */
#include "features/messages/DMSpelling.h"

#include "support/Background.h"

#include <QDir>
#include <QFileInfo>
#include <QStringEncoder>

#include <hunspell.hxx>

namespace {

// The base name of both dictionary files: en_US.aff and en_US.dic.
const QString spellingLanguage = QStringLiteral("en_US");

// The dictionary's two files in the first folder that has both; null when none has.
std::shared_ptr<Hunspell> spellingDictionary(const QStringList &folders)
{
    for (const QString &folder : folders) {
        const QString aff = QDir(folder).filePath(spellingLanguage + QStringLiteral(".aff"));
        const QString dic = QDir(folder).filePath(spellingLanguage + QStringLiteral(".dic"));
        if (QFileInfo::exists(aff) && QFileInfo::exists(dic))
            return std::make_shared<Hunspell>(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData());
    }
    return nullptr;
}

} // namespace

QStringList DMSpelling::standardFolders()
{
    QStringList folders;
    // $DICPATH's folders come first, split on colons with empty entries dropped: "a::b" gives a
    // and b.
    for (const QString &folder : qEnvironmentVariable("DICPATH").split(u':', Qt::SkipEmptyParts))
        folders << folder;
    folders << QDir::home().filePath(QStringLiteral(".local/share/hunspell"))
            << QStringLiteral("/usr/local/share/hunspell") << QStringLiteral("/usr/share/hunspell")
            << QStringLiteral("/usr/share/myspell") << QStringLiteral("/usr/share/myspell/dicts");
    return folders;
}

std::shared_ptr<DMSpelling> DMSpelling::shared()
{
    // A function-local static: built on the first call, and every later call returns the same
    // pointer.
    static const std::shared_ptr<DMSpelling> one = std::make_shared<DMSpelling>(standardFolders());
    return one;
}

DMSpelling::DMSpelling(QStringList folders)
{
    // The task is not awaited, so the constructor returns at once; the QPointer lets the task find
    // out whether the object went while it searched.
    load(QPointer<DMSpelling>(this), std::move(folders));
}

DMSpelling::~DMSpelling() = default;

QCoro::Task<void> DMSpelling::load(QPointer<DMSpelling> spelling, QStringList folders)
{
    // Off the screen's thread: reading the dictionary takes longer than a frame.
    const auto find = [folders] { return spellingDictionary(folders); };
    std::shared_ptr<Hunspell> found = co_await inBackground(find);
    // The object went during the search: the result is dropped and nothing is emitted.
    if (!spelling)
        co_return;
    spelling->m_dictionary = std::move(found);
    spelling->m_loaded = true;
    Q_EMIT spelling->loaded();
}

bool DMSpelling::isMisspelt(const QString &word) const
{
    if (!m_dictionary)
        return false;
    QStringEncoder encode(m_dictionary->get_dict_encoding().c_str());
    // Falls back to UTF-8 when QStringEncoder does not know the dictionary's encoding name.
    const QByteArray bytes = encode.isValid() ? QByteArray(encode(word)) : word.toUtf8();
    // hunspell's spell is true for a known word, hence the negation.
    return !m_dictionary->spell(bytes.toStdString());
}

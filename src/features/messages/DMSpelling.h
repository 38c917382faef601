#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>

class Hunspell;

// The dictionary the message editor checks Latin-script words against: hunspell's US English one,
// found in the folders hunspell's dictionaries are installed in. It loads in the background (it
// takes some 35 ms), and until it has loaded, or when none is installed, every word passes.
class DMSpelling : public QObject
{
    Q_OBJECT

public:
    // $DICPATH's folders, then those the system's dictionaries are installed in.
    static QStringList standardFolders();
    // The process's one, over the standard folders, loaded the first time it is asked for.
    static std::shared_ptr<DMSpelling> shared();

    // Starts loading the first dictionary found in `folders`.
    explicit DMSpelling(QStringList folders);
    ~DMSpelling() override;

    // The search has ended, with a dictionary or without one.
    bool isLoaded() const { return m_loaded; }
    bool hasDictionary() const { return m_dictionary != nullptr; }
    // False without a dictionary.
    bool isMisspelt(const QString &word) const;

Q_SIGNALS:
    void loaded();

private:
    static QCoro::Task<void> load(QPointer<DMSpelling> spelling, QStringList folders);

    std::shared_ptr<Hunspell> m_dictionary;
    bool m_loaded = false;
};

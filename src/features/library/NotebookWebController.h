#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

// The script channel into the editing page, owned by the editor's store. Until the page has
// loaded there is nothing to run scripts in, so they wait, in order, and run the moment the page
// is attached; afterwards they run at once. Script errors are not looked at; a script's result
// reaches only the caller that asks for it.
class NotebookWebController : public QObject
{
    Q_OBJECT

public:
    // A script's result; an invalid value when the page went before it came.
    using Done = std::function<void(const QVariant &result)>;
    using Runner = std::function<void(const QString &script, const Done &done)>;

    explicit NotebookWebController(QObject *parent = nullptr);

    void evaluate(const QString &script, Done done = {});
    // The loaded page `page`: runs every waiting script, in order, then each new one at once.
    void attach(Runner runner, const QObject *page = nullptr);
    // A page that gives no results back: `done` is never called.
    void attach(std::function<void(const QString &script)> runner);
    // The page `page` went: scripts wait again (for a page that is never attached, they are
    // dropped with the controller). A page that goes after the next one has attached (a screen
    // torn down after its successor was made) leaves that one attached.
    void detach(const QObject *page = nullptr);
    bool isAttached() const { return bool(m_runner); }

    // `done` hears whether the picture went into the notes.
    void insertImage(const QString &url, const QString &objectKey, const QString &alt,
                     std::function<void(bool inserted)> done = {});

private:
    struct Waiting
    {
        QString script;
        Done done;
    };

    Runner m_runner;
    const QObject *m_page = nullptr;
    QList<Waiting> m_pending;
};

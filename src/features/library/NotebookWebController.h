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
//
// What the student does to the page (a format command, a picture they chose) acts on the page
// they see or not at all. It waits only for a screen's first page, which they may use while it
// loads; with no such page on its way (a page was lost, the next one is not there yet, or none
// will come) it is dropped, and its `done` hears an invalid result, so it never lands later on
// notes the student is no longer looking at.
class NotebookWebController : public QObject
{
    Q_OBJECT

public:
    // A script's result; an invalid value when the page went before it came.
    using Done = std::function<void(const QVariant &result)>;
    using Runner = std::function<void(const QString &script, const Done &done)>;

    explicit NotebookWebController(QObject *parent = nullptr);

    void evaluate(const QString &script, Done done = {});
    // The student's own doing: runs in the attached page, waits for the awaited first page, and
    // is dropped otherwise.
    void act(const QString &script, Done done = {});
    // `page`, made and not yet attached, is a screen's first: what the student does meanwhile
    // waits for it, and so does every script; the page of a screen left before stops taking them.
    void awaitFirstPage(const QObject *page);
    // The loaded page `page`: runs every waiting script, in order, then each new one at once.
    void attach(Runner runner, const QObject *page = nullptr);
    // A page that gives no results back: `done` is never called.
    void attach(std::function<void(const QString &script)> runner);
    // The page `page` went: scripts wait again (for a page that is never attached, they are
    // dropped with the controller), and what the student did to it is dropped. A page that goes
    // after the next one has attached or is awaited (a screen torn down after its successor was
    // made) leaves that one as it is.
    void detach(const QObject *page = nullptr);
    bool isAttached() const { return bool(m_runner); }
    // Whether what the student does now has a page to act on, now or once it has loaded.
    bool takesActions() const { return m_runner || m_awaited; }

    // The student's picture, at the caret. `done` hears whether it went into the notes.
    void insertImage(const QString &url, const QString &objectKey, const QString &alt,
                     std::function<void(bool inserted)> done = {});

private:
    struct Waiting
    {
        QString script;
        Done done;
        bool action = false;
    };

    void dropActions();

    Runner m_runner;
    const QObject *m_page = nullptr;
    const QObject *m_awaited = nullptr;
    QList<Waiting> m_pending;
};

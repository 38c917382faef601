/*
 * Queues scripts for the editing page until a runner is attached, then runs them in order. Plain
 * scripts (evaluate) always wait for a page. Student actions (act) wait only while a first page is
 * awaited, and are otherwise answered at once with an invalid result. m_page and m_awaited are the
 * two pages this state tracks. detach drops the waiting actions but keeps the plain scripts for
 * the next attach.
 */
#include "features/library/NotebookWebController.h"

#include "features/library/NotebookPage.h"

#include <utility>

NotebookWebController::NotebookWebController(QObject *parent)
    : QObject(parent)
{}

void NotebookWebController::evaluate(const QString &script, Done done)
{
    // The runner gets `done` as it is. Without a runner the script waits as a non-action, which
    // dropActions never removes.
    if (m_runner)
        m_runner(script, done);
    else
        m_pending.append({script, std::move(done)});
}

void NotebookWebController::act(const QString &script, Done done)
{
    // Three outcomes: run now, wait for the awaited page, or answer `done` at once with an invalid
    // QVariant.
    if (m_runner)
        m_runner(script, done);
    else if (m_awaited)
        m_pending.append({script, std::move(done), true});
    else if (done)
        done(QVariant());
}

void NotebookWebController::awaitFirstPage(const QObject *page)
{
    // A newer awaited page replaces the older one. Waiting scripts are kept for the new page.
    m_awaited = page;
    // A page still attached belongs to a screen the student has left (it goes a moment later):
    // nothing meant for the new one may land there.
    if (m_page && m_page != page) {
        m_runner = nullptr;
        m_page = nullptr;
    }
}

void NotebookWebController::dropActions()
{
    QList<Waiting> dropped;
    QList<Waiting> kept;
    // Order is kept within both lists. `m_pending` is reassigned before any `done` runs, so a
    // callback that queues a new script adds to the kept list.
    for (Waiting &waiting : m_pending)
        (waiting.action ? dropped : kept).append(std::move(waiting));
    m_pending = std::move(kept);
    for (const Waiting &waiting : std::as_const(dropped))
        if (waiting.done)
            waiting.done(QVariant());
}

void NotebookWebController::attach(Runner runner, const QObject *page)
{
    m_runner = std::move(runner);
    m_page = page;
    if (page && page == m_awaited)
        m_awaited = nullptr;
    // The queue is emptied before the runs, so each waiting script runs once. A script queued
    // meanwhile goes straight to the now-set runner.
    const QList<Waiting> waiting = std::exchange(m_pending, {});
    for (const Waiting &script : waiting)
        m_runner(script.script, script.done);
}

void NotebookWebController::attach(std::function<void(const QString &)> runner)
{
    // The wrapper never calls `done`, so callers of act and insertImage hear nothing through a
    // runner attached this way. No page is given, so m_page stays null.
    attach(Runner([runner = std::move(runner)](const QString &script, const Done &) { runner(script); }));
}

void NotebookWebController::detach(const QObject *page)
{
    // The awaited page going away leaves any other attached page running. Only the actions meant
    // for it are dropped.
    if (page && page == m_awaited) {
        m_awaited = nullptr;
        dropActions();
        return;
    }
    // Example: page A is attached, and awaitFirstPage(B) has already cleared A's runner. A's later
    // detach(A) no longer equals m_page and is ignored.
    if (page != m_page)
        return;
    m_runner = nullptr;
    m_page = nullptr;
    dropActions();
}

void NotebookWebController::insertImage(const QString &url, const QString &objectKey, const QString &alt,
                                        std::function<void(bool)> done)
{
    Done result;
    if (done)
        result = [done = std::move(done)](const QVariant &inserted) {
            // Only a boolean true from the page counts as inserted. A dropped action, a lost page
            // or any other value gives false.
            done(inserted.typeId() == QMetaType::Bool && inserted.toBool());
        };
    act(NotebookPage::imageInsertionScript(NotebookPage::imageFragment(url, objectKey, alt)), std::move(result));
}

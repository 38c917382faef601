#include "features/library/NotebookWebController.h"

#include "features/library/NotebookPage.h"

#include <utility>

NotebookWebController::NotebookWebController(QObject *parent)
    : QObject(parent)
{}

void NotebookWebController::evaluate(const QString &script)
{
    if (m_runner)
        m_runner(script);
    else
        m_pending.append(script);
}

void NotebookWebController::attach(Runner runner)
{
    m_runner = std::move(runner);
    const QStringList waiting = std::exchange(m_pending, {});
    for (const QString &script : waiting)
        m_runner(script);
}

void NotebookWebController::detach()
{
    m_runner = nullptr;
}

void NotebookWebController::insertImage(const QString &url, const QString &objectKey, const QString &alt)
{
    evaluate(NotebookPage::imageInsertionScript(NotebookPage::imageFragment(url, objectKey, alt)));
}

#include "features/agent/CourseAgentApprovalCard.h"

#include "app/AppDestination.h"
#include "app/ShellStore.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/PillButton.h"
#include "design/PlainLabel.h"
#include "design/SurfaceWidget.h"
#include "features/agent/CourseAgentStore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <optional>
#include <vector>

CourseAgentApprovalCard::CourseAgentApprovalCard(CourseAgentStore &store, ShellStore &shell, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_shell(shell)
{
    setObjectName(QStringLiteral("agentApproval"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 10, 0, 0);
    outer->setSpacing(0);
    auto *card = new SurfaceWidget(Organic::sage200, 25);
    outer->addWidget(card);

    auto *stack = new QVBoxLayout(card);
    stack->setContentsMargins(18, 18, 18, 18);
    stack->setSpacing(10);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(symbolLabel(QStringLiteral("checkmark.seal.fill"), 15, Organic::sage800), 0, Qt::AlignVCenter);
    heading->addWidget(plainLabel(title, OrganicFont::body(15, QFont::Bold), Organic::sage800), 0, Qt::AlignVCenter);
    heading->addStretch(1);
    stack->addLayout(heading);
    stack->addWidget(plainLabel(QStringLiteral("预览上方课程草稿和整页配图。确认后才会正式加入课程。"),
                                OrganicFont::body(12.5), Organic::neutral700, true));
    m_publish = new PillButton(publishTitle, QStringLiteral("checkmark"), PillButton::Style::Ink);
    connect(m_publish, &QAbstractButton::clicked, this, &CourseAgentApprovalCard::publish);
    stack->addWidget(m_publish, 0, Qt::AlignLeft);
}

void CourseAgentApprovalCard::render(const AgentJob &job, bool submitting)
{
    m_jobId = job.id;
    m_publish->setLoading(submitting);
}

void CourseAgentApprovalCard::publish()
{
    // The job is the one on the card when pressed, even if another has arrived by the answer.
    publishJob(QPointer<CourseAgentStore>(&m_store), QPointer<ShellStore>(&m_shell), m_jobId);
}

QCoro::Task<void> CourseAgentApprovalCard::publishJob(QPointer<CourseAgentStore> store, QPointer<ShellStore> shell,
                                                      QString jobId)
{
    if (!store)
        co_return;
    // A store that goes meanwhile ends this with OwnerGone, before anything below runs.
    const std::optional<QString> lessonId = co_await store->publish(jobId);
    // None: the store has shown why, or it was busy and did nothing.
    if (!lessonId || !shell)
        co_return;
    shell->toasts().show(publishedToast);
    // On top of the workspace, which stays beneath; the destination stays as it is.
    std::vector<DetailRoute> path = shell->path();
    path.push_back(DetailRoute::lesson(*lessonId));
    shell->setPath(std::move(path));
}

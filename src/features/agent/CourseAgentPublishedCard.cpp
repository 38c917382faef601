/*
 * Shows the lesson generated from a courseware, with a button that opens it. lessonFor works out
 * from the thread and the courseware which lesson, if any, the card stands for. The owner hands
 * that result to setLesson. A click on the start button calls open, which appends the lesson's
 * route to the shell's current path.
 */
#include "features/agent/CourseAgentPublishedCard.h"

#include "app/ShellStore.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/PillButton.h"
#include "design/PlainLabel.h"
#include "design/SurfaceWidget.h"
#include "design/SymbolTile.h"
#include "design/text/ClampedText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

std::optional<CourseAgentPublishedCard::Lesson>
CourseAgentPublishedCard::lessonFor(const std::optional<AgentThread> &thread, const LogicalCourseware &courseware)
{
    const auto &published = courseware.lesson;
    // With no thread or no job, only the courseware's own published lesson can be shown.
    if (!thread || !thread->latestJob) {
        if (!published)
            return std::nullopt;
        return Lesson{published->id, published->title};
    }
    const AgentJob &job = *thread->latestJob;
    std::optional<QString> id = job.resultLessonId;
    // The job's own result wins; the published lesson's id is used only when the job names none.
    if (!id && published)
        id = published->id;
    // Example: a job with state "running" and a resultLessonId, while the courseware has no
    // lesson, fails the second test and gives nullopt. The same job with state "succeeded" passes
    // and gives a Lesson titled with the thread's title.
    if (!id || !(job.state == u"succeeded" || published))
        return std::nullopt;
    return Lesson{*id, published ? published->title : thread->title};
}

CourseAgentPublishedCard::CourseAgentPublishedCard(ShellStore &shell, QWidget *parent)
    : QWidget(parent)
    , m_shell(shell)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 10, 0, 0);
    auto *card = new SurfaceWidget(Organic::sage200, 25);
    card->setObjectName(QStringLiteral("agentPublishedLesson"));
    outer->addWidget(card);

    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(18, 18, 18, 18);
    row->setSpacing(14);
    row->addWidget(
        symbolTile(QStringLiteral("book.closed.fill"), 18, Qt::white, Organic::accent2, OrganicSurface::capsule, 44), 0,
        Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(plainLabel(QStringLiteral("课程已生成"), OrganicFont::body(15, QFont::Bold), Organic::sage800));
    // One line, cut with an ellipsis where the row ends rather than widening it.
    m_title = new ClampedText(QString(), OrganicFont::body(12.5), Organic::neutral700, 1);
    texts->addWidget(m_title);
    row->addLayout(texts, 1);
    m_start = new PillButton(QStringLiteral("开始学习"), QStringLiteral("arrow.right"), PillButton::Style::Ink);
    connect(m_start, &QAbstractButton::clicked, this, [this] { open(); });
    row->addWidget(m_start, 0, Qt::AlignVCenter);
}

void CourseAgentPublishedCard::setLesson(const Lesson &lesson)
{
    // An equal id and title skip relabelling and rebuilding the tooltip.
    if (lesson == m_lesson)
        return;
    m_lesson = lesson;
    m_title->setText(lesson.title);
    m_title->setToolTip(plainToolTip(lesson.title));
}

void CourseAgentPublishedCard::open()
{
    // On top of the workspace, which stays beneath for the way back.
    std::vector<DetailRoute> path = m_shell.path();
    path.push_back(DetailRoute::lesson(m_lesson.id));
    m_shell.setPath(std::move(path));
}

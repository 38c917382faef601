/*
 * The card under a stopped run: why it stopped, its error code and a retry button. The constructor
 * builds the title, detail, error code and button. render fills them from the job, using the retry
 * copy chosen from the job's state, the standard flag and the error code. While submitting, the
 * button shows busyTitle and a loading state. Clicking the button hands everything to the store's
 * retry.
 */
#include "features/agent/CourseAgentRetryCard.h"

#include "app/CourseAgentCopy.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/PillButton.h"
#include "design/PlainLabel.h"
#include "design/SpacedText.h"
#include "design/SurfaceWidget.h"
#include "design/SymbolTile.h"
#include "features/agent/CourseAgentStore.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QFont codeFont()
{
    // Uses the system's fixed-width font so the error code reads as code. The design size of 10.5
    // is converted through qtPointSize.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(OrganicFont::qtPointSize(10.5));
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

CourseAgentRetryCard::CourseAgentRetryCard(CourseAgentStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("agentRetry"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 10, 0, 0);
    outer->setSpacing(0);
    auto *card = new SurfaceWidget(Organic::accent200, 25);
    outer->addWidget(card);

    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(18, 18, 18, 18);
    row->setSpacing(12);
    row->addWidget(
        symbolTile(QStringLiteral("exclamationmark"), 15, Qt::white, Organic::accent, OrganicSurface::capsule, 34), 0,
        Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(8);
    m_title = plainLabel(QString(), OrganicFont::body(15, QFont::Bold), Organic::accent900, true);
    texts->addWidget(m_title);
    m_detail = new SpacedText(QString(), OrganicFont::body(12.5), Organic::neutral800, 4);
    texts->addWidget(m_detail);
    m_code = plainLabel(QString(), codeFont(), Organic::neutral600, true);
    m_code->setObjectName(QStringLiteral("agentRetryCode"));
    // Lets the student select the code with the mouse and copy it.
    m_code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(m_code);
    texts->addSpacing(2);
    m_retry = new PillButton(QString(), QStringLiteral("arrow.clockwise"), PillButton::Style::Ink);
    connect(m_retry, &QAbstractButton::clicked, this, [this] {
        // The store refetches the thread, reports failures and restarts the stream itself.
        m_store.retry();
    });
    texts->addWidget(m_retry, 0, Qt::AlignLeft);
    row->addLayout(texts, 1);
}

void CourseAgentRetryCard::render(const AgentJob &job, bool standard, bool submitting)
{
    const CourseAgentCopy::RetryCopy copy = CourseAgentCopy::retryCopy(job.state, standard, job.errorCode);
    m_title->setText(copy.title);
    m_detail->setText(copy.detail);
    const QString code = job.errorCode.value_or(QString());
    m_code->setText(code);
    // Hidden when the job has no error code or an empty one, so no blank line is left in the card.
    m_code->setVisible(!code.isEmpty());
    // While a retry is being submitted, the busy title replaces the copy's button label.
    m_retry->setTitle(submitting ? busyTitle : copy.button);
    m_retry->setLoading(submitting);
}

/*
 * Builds the card for one generation artifact and refreshes it in place. The constructor lays out
 * the header and the summary, with the symbol, title and state tag in the header. It then adds one
 * section chosen by the artifact type: an audit note, a draft preview, or a list of learning
 * units. Any other type gets no section. setArtifact updates those same widgets from a newer
 * version, and showUnits rebuilds the unit rows from the content's units array. The summary and
 * note texts come from CourseAgentSummaries.
 */
#include "features/agent/CourseAgentArtifactCard.h"

#include "design/Discard.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/PlainLabel.h"
#include "design/SpacedText.h"
#include "design/SurfaceWidget.h"
#include "design/Tag.h"
#include "features/agent/CourseAgentDraftPreview.h"
#include "features/agent/CourseAgentSummaries.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The service's artifact types, compared exactly; any other type gets the generic symbol and no
// extra section.
const QString visualAudit = QStringLiteral("visual_audit");
const QString knowledgeOutline = QStringLiteral("knowledge_outline");
const QString lessonDraft = QStringLiteral("lesson_draft");

const JSONValue::Array *unitsOf(const JSONValue &content)
{
    // Content without a units entry, or whose units entry is not an array, yields null and so no
    // rows.
    const JSONValue *units = content.find(QStringLiteral("units"));
    return units ? units->array() : nullptr;
}

// A unit's entry as text, when the unit is an object whose entry has a scalar value.
std::optional<QString> entryText(const JSONValue &unit, const QString &key)
{
    const JSONValue *entry = unit.find(key);
    return entry ? CourseAgentSummaries::scalarText(*entry) : std::nullopt;
}

} // namespace

CourseAgentArtifactCard::CourseAgentArtifactCard(const AgentArtifact &artifact, const FigureSource &figures,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_artifact(artifact)
    , m_symbolName(symbol(artifact.artifactType))
{
    // The space under the card lies outside its fill.
    auto *outer = new QVBoxLayout(this);
    // The bottom margin of 9 is the gap between stacked cards, since the artifact list sets its
    // own spacing to zero.
    outer->setContentsMargins(0, 0, 0, 9);
    auto *card = new SurfaceWidget(Organic::neutral100, 22);
    card->setObjectName(QStringLiteral("agentArtifactCard"));
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(9);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(symbolLabel(m_symbolName, 14, Organic::sage700), 0, Qt::AlignVCenter);
    m_title = plainLabel(artifact.title, OrganicFont::body(13.5, QFont::Bold), Organic::text, true);
    header->addWidget(m_title, 1, Qt::AlignVCenter);
    // The state is the service's own word for it, shown as sent.
    m_state = new Tag(artifact.state, Tag::Tone::Sage);
    header->addWidget(m_state, 0, Qt::AlignVCenter);
    column->addLayout(header);

    m_summary =
        plainLabel(CourseAgentSummaries::artifactSummary(artifact), OrganicFont::body(12), Organic::neutral600, true);
    column->addWidget(m_summary);

    // Only one branch can run, and the card's type never changes afterwards, so at most one of the
    // audit note, the draft preview and the unit list is ever set.
    if (artifact.artifactType == visualAudit) {
        auto *note = new QHBoxLayout;
        note->setSpacing(6);
        note->addWidget(symbolLabel(QStringLiteral("checkmark.shield"), 11, Organic::sage700), 0, Qt::AlignTop);
        m_auditNote = plainLabel(CourseAgentSummaries::auditNote(artifact), OrganicFont::body(11, QFont::DemiBold),
                                 Organic::sage700, true);
        note->addWidget(m_auditNote, 1);
        column->addLayout(note);
    } else if (artifact.artifactType == lessonDraft) {
        m_draft = new CourseAgentDraftPreview(artifact, figures);
        column->addWidget(m_draft);
    } else if (artifact.artifactType == knowledgeOutline) {
        m_unitList = new QWidget;
        auto *units = new QVBoxLayout(m_unitList);
        units->setContentsMargins(0, 0, 0, 0);
        units->setSpacing(9);
        column->addWidget(m_unitList);
        showUnits(artifact.content);
    }
}

void CourseAgentArtifactCard::setArtifact(const AgentArtifact &artifact)
{
    // A card's section is fixed by its type, so only an artifact of the same type may replace it;
    // the artifact list matches cards by id and type to keep this true.
    Q_ASSERT(artifact.artifactType == m_artifact.artifactType);
    // An equal artifact changes nothing, so repeated refreshes with the same data leave the
    // widgets untouched.
    if (artifact == m_artifact)
        return;
    // The previous version is kept only to compare its content below.
    const AgentArtifact shown = std::exchange(m_artifact, artifact);
    m_title->setText(artifact.title);
    m_state->setText(artifact.state);
    m_summary->setText(CourseAgentSummaries::artifactSummary(artifact));
    if (m_auditNote)
        m_auditNote->setText(CourseAgentSummaries::auditNote(artifact));
    if (m_draft)
        m_draft->setDraft(artifact);
    // Units are rebuilt only when the content differs, so a change of title or state alone leaves
    // the rows as they are.
    if (m_unitList && !(artifact.content == shown.content))
        showUnits(artifact.content);
}

QString CourseAgentArtifactCard::symbol(const QString &artifactType)
{
    if (artifactType == visualAudit)
        return QStringLiteral("photo.badge.checkmark");
    if (artifactType == knowledgeOutline)
        return QStringLiteral("list.bullet.indent");
    return QStringLiteral("doc.text.magnifyingglass");
}

void CourseAgentArtifactCard::showUnits(const JSONValue &content)
{
    // Units hold nothing of the student's, so a changed outline is simply drawn again.
    QLayout *list = m_unitList->layout();
    // The old rows and the recorded Unit pointers are dropped together, so units() never points at
    // discarded labels.
    clearLayout(list);
    m_units.clear();

    const JSONValue::Array *units = unitsOf(content);
    if (!units)
        return;
    // Numbering counts every array element, so a unit with no title still takes its place: the
    // second of three untitled units reads "2. " followed by untitledUnit.
    int position = 0;
    for (const JSONValue &unit : *units) {
        ++position;
        auto *row = new QWidget(m_unitList);
        auto *stack = new QVBoxLayout(row);
        stack->setContentsMargins(0, 4, 0, 0);
        stack->setSpacing(4);
        Unit shown;
        // A missing or non-scalar title falls back to untitledUnit.
        const QString title = entryText(unit, QStringLiteral("title")).value_or(untitledUnit);
        shown.title = plainLabel(QString::number(position) + QStringLiteral(". ") + title,
                                 OrganicFont::body(14, QFont::Bold), Organic::text, true);
        stack->addWidget(shown.title);
        // A rationale is shown only when it is present and nonempty; otherwise that Unit's
        // rationale stays null.
        if (const std::optional<QString> rationale = entryText(unit, QStringLiteral("rationale"));
            rationale && !rationale->isEmpty()) {
            shown.rationale = new SpacedText(*rationale, OrganicFont::body(12.5), Organic::neutral700, 3);
            stack->addWidget(shown.rationale);
        }
        list->addWidget(row);
        m_units.push_back(shown);
    }
}

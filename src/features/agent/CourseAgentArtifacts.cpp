/*
 * Shows the run's artifacts, one card each, under a heading with their count, and hides itself
 * while there are none. render compares the new list with the one shown last. When the list
 * differs, render reuses the card of each artifact with the same id and type, moves it into the
 * new order and updates it. Cards left without a match are discarded.
 */
#include "features/agent/CourseAgentArtifacts.h"

#include "design/Discard.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/PlainLabel.h"
#include "features/agent/CourseAgentArtifactCard.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

CourseAgentArtifacts::CourseAgentArtifacts(const FigureSource &figures, QWidget *parent)
    : QWidget(parent)
    , m_figures(figures)
    , m_headingRow(new QWidget)
    , m_count(plainLabel(QString(), OrganicFont::fixedHeading(14), Organic::accent700))
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    auto *row = new QHBoxLayout(m_headingRow);
    row->setContentsMargins(0, 10, 0, 10);
    const QFont headingFont = OrganicFont::heading(20);
    QLabel *title = plainLabel(heading, headingFont, Organic::text);
    // Both texts sit on one baseline: the count's label ends as far above the row's bottom as
    // the heading's descent exceeds its own.
    const int lift = QFontMetrics(headingFont).descent() - QFontMetrics(m_count->font()).descent();
    // When the count's descent is the larger one the lift is negative, and it is clamped to no
    // margin.
    m_count->setContentsMargins(0, 0, 0, std::max(0, lift));
    row->addWidget(title, 0, Qt::AlignBottom);
    row->addStretch(1);
    row->addWidget(m_count, 0, Qt::AlignBottom);
    m_column->addWidget(m_headingRow);
    // The view stays hidden until render receives a nonempty list.
    setVisible(false);
}

void CourseAgentArtifacts::render(const std::vector<AgentArtifact> &artifacts)
{
    if (artifacts == m_shown)
        return;
    m_shown = artifacts;

    // Cards of artifacts still listed are kept, in the list's new order; the others go.
    std::vector<CourseAgentArtifactCard *> previous = std::move(m_cards);
    m_cards.clear();
    for (const AgentArtifact &artifact : artifacts) {
        // A match needs both the id and the type, since a card's section is fixed by its type; an
        // artifact with the same id but another type gets a new card.
        const auto same = std::find_if(previous.begin(), previous.end(), [&](CourseAgentArtifactCard *card) {
            return card && card->artifact().id == artifact.id && card->artifact().artifactType == artifact.artifactType;
        });
        CourseAgentArtifactCard *card = nullptr;
        if (same != previous.end()) {
            // Nulling the slot stops a later artifact with the same id and type from claiming this
            // card, and makes the discard loop skip it.
            card = std::exchange(*same, nullptr);
            card->setArtifact(artifact);
            // Removing the card and adding it again puts it after the heading and the cards placed
            // so far, which builds the new order.
            m_column->removeWidget(card);
        } else {
            card = new CourseAgentArtifactCard(artifact, m_figures, this);
        }
        m_column->addWidget(card);
        m_cards.push_back(card);
    }
    for (CourseAgentArtifactCard *card : previous) {
        if (!card)
            continue;
        discardWidget(card);
    }

    m_count->setText(QString::number(artifacts.size()));
    setVisible(!m_cards.empty());
}

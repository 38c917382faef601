/*
 * Builds the loading row: equal stretches on both sides of a horizontal layout centre the accent
 * spinner and the grey label. The constructor passes its label through setLabel, so the first text
 * and any later change take the same path.
 */
#include "design/LoadingState.h"

#include "design/ActivitySpinner.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

constexpr qreal spinnerDiameter = 22;

} // namespace

LoadingState::LoadingState(const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_spinner(new ActivitySpinner(spinnerDiameter, Organic::accent))
    , m_label(new QLabel)
{
    // Plain text, so a label taken from data is shown as written and never read as markup.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(OrganicFont::body(TextSize::body, QFont::Normal));
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, Organic::neutral600);
    m_label->setPalette(palette);

    auto *row = new QHBoxLayout(this);
    // Only the vertical margins give the row its height; the stretches do the horizontal centring.
    row->setContentsMargins(0, 36, 0, 36);
    row->setSpacing(Space::sPlus);
    row->addStretch(1);
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    row->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setLabel(label);
}

void LoadingState::setLabel(const QString &label)
{
    m_label->setText(label);
}

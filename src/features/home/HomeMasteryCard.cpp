/*
 * Builds a course card with its name and percent on a baseline-aligned row above a progress bar,
 * then fills it through setData. The constructor and later reloads both call setData. Mastery is
 * clamped to 0 … 100 on each call, and that one value drives the label, the bar's fill and the
 * accessible name.
 */
#include "features/home/HomeMasteryCard.h"

#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicProgressBar.h"
#include "design/PlainLabel.h"
#include "design/layout/BaselineRow.h"
#include "design/text/ClampedText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

HomeMasteryCard::HomeMasteryCard(const Course &course, qint64 mastery, const SubjectTone &tone, QWidget *parent)
    : CardButton(Organic::neutral100, 24, QMargins(18, 16, 18, 16), Organic::Shadow::none(), parent)
{
    setHoverLift(true);
    auto *content = new QVBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(10);
    // The percent sits on the name's first line, however many lines the name takes.
    auto *top = new BaselineRow;
    top->setSpacing(10);
    m_name = new ClampedText(QString(), OrganicFont::body(14.5, QFont::Bold), Organic::text, 2);
    top->addText(m_name, 1);
    m_percentLabel = plainLabel(QString(), OrganicFont::fixedHeading(20), Organic::accent700);
    top->addText(m_percentLabel);
    content->addLayout(top);
    // Clamped before the bar is made so it is created at the right fill. setData clamps again when
    // called from here and on every reload.
    m_percent = std::clamp<qint64>(mastery, 0, 100);
    m_bar = new OrganicProgressBar(double(m_percent) / 100.0, 9, tone.fill, Organic::neutral200);
    content->addWidget(m_bar);
    contentLayout()->addLayout(content);
    setData(course, mastery, tone);
}

void HomeMasteryCard::setData(const Course &course, qint64 mastery, const SubjectTone &tone)
{
    m_percent = std::clamp<qint64>(mastery, 0, 100);
    m_name->setText(course.name);
    m_percentLabel->setText(QString::number(m_percent) + QStringLiteral("%"));
    m_bar->setValue(double(m_percent) / 100.0);
    m_bar->setColors(tone.fill, Organic::neutral200);
    // Announces the name with the clamped percent, e.g. a mastery of 130 reads as 100%.
    setAccessibleName(course.name + QStringLiteral(" 掌握度 ") + QString::number(m_percent) + QStringLiteral("%"));
}

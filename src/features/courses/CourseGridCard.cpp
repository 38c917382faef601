/*
 * Builds the clickable card for one course in the course list. The base card is given a top margin
 * of the hero height plus 18, so the name, meta line and sync-tag row laid out in the constructor
 * start below the hero, which paintEvent draws straight from m_course and m_tone rather than from
 * child widgets. setCourse reuses the same child widgets, so a reload changes only text and paint,
 * and both paths end in describe for the tooltip and accessible name.
 */
#include "features/courses/CourseGridCard.h"

#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/PlainLabel.h"
#include "design/text/ClampedText.h"
#include "support/OrvaneDate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

CourseGridCard::CourseGridCard(const Course &course, const SubjectTone &tone, std::function<void()> action,
                               QWidget *parent)
    // The hero is painted; the body is laid out below it.
    : CardButton(Organic::neutral100, cornerRadius, QMargins(20, heroHeight + 18, 20, 20), Organic::Shadow::none(),
                 parent)
    , m_course(course)
    , m_tone(tone)
{
    // An empty std::function would throw bad_function_call when the card is clicked, so the signal
    // is connected only when an action was given.
    if (action)
        connect(this, &CardButton::clicked, this, std::move(action));
    setHoverLift(true);
    setFocusPolicy(Qt::StrongFocus);

    m_name = new ClampedText(course.name, OrganicFont::body(18, QFont::Bold), Organic::text, 2);
    m_name->setObjectName(QStringLiteral("courseCardName"));
    contentLayout()->addWidget(m_name);
    contentLayout()->addSpacing(5);
    m_meta = plainLabel(metaLine(course), OrganicFont::body(12.5), Organic::neutral600);
    contentLayout()->addWidget(m_meta);
    contentLayout()->addSpacing(14);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    // sync returns text and tone together; the constructor and setCourse both unpack it the same
    // way, so the tag stays consistent.
    const auto [syncText, syncTone] = sync(course);
    m_sync = new Tag(syncText, syncTone);
    row->addWidget(m_sync);
    row->addStretch(1);
    row->addWidget(plainLabel(QStringLiteral("进入 →"), OrganicFont::body(12.5, QFont::Bold), Organic::accent700));
    contentLayout()->addLayout(row);
    describe();
}

// Nothing is rebuilt, so hover and focus survive. update() is still needed because the code,
// progress, badge and fill colour exist only in paintEvent.
void CourseGridCard::setCourse(const Course &course, const SubjectTone &tone)
{
    m_course = course;
    m_tone = tone;
    m_name->setText(course.name);
    m_meta->setText(metaLine(course));
    const auto [syncText, syncTone] = sync(course);
    m_sync->setText(syncText);
    m_sync->setTone(syncTone);
    describe();
    update();
}

void CourseGridCard::describe()
{
    setToolTip(plainToolTip(QStringLiteral("进入 ") + m_course.name));
    setAccessibleName(m_course.name + QStringLiteral("，进度 ") + QString::number(m_course.progress) +
                      QStringLiteral("%"));
}

// Pending courseware outranks progress. For example, pendingCount 3 gives "3 份新课件" even at
// progress 100. A pendingCount that is absent or 0 falls through to the done-or-under-way choice.
QString CourseGridCard::badgeText(const Course &course)
{
    if (course.pendingCount && *course.pendingCount >= 1)
        return QString::number(*course.pendingCount) + QStringLiteral(" 份新课件");
    return course.progress > 99 ? QStringLiteral("已完成") : QStringLiteral("进行中");
}

QString CourseGridCard::metaLine(const Course &course)
{
    // An explicit lessonsCount wins over the size of the lessons list, and with neither the count
    // is 0. For example, with no term and lessonsCount 12, the result is just "12 节课".
    qint64 lessons = 0;
    if (course.lessonsCount)
        lessons = *course.lessonsCount;
    else if (course.lessons)
        lessons = qint64(course.lessons->size());
    QStringList parts;
    if (course.term)
        parts << *course.term;
    parts << QString::number(lessons) + QStringLiteral(" 节课");
    return parts.join(QStringLiteral(" · "));
}

std::pair<QString, Tag::Tone> CourseGridCard::sync(const Course &course)
{
    // A missing status counts as healthy. Any status other than healthy, running, queued or
    // syncing, such as "failed", ends in the error tag.
    const QString status = course.syncStatus.value_or(QStringLiteral("healthy"));
    if (status == QStringLiteral("healthy")) {
        if (course.lastSyncAt)
            return {QStringLiteral("已同步 ") + OrvaneDate::relative(course.lastSyncAt), Tag::Tone::Sage};
        return {QStringLiteral("尚未同步"), Tag::Tone::Neutral};
    }
    if (status == QStringLiteral("running") || status == QStringLiteral("queued") ||
        status == QStringLiteral("syncing"))
        return {QStringLiteral("正在同步"), Tag::Tone::Accent};
    return {QStringLiteral("同步异常 · 重试"), Tag::Tone::Accent};
}

void CourseGridCard::paintEvent(QPaintEvent *event)
{
    // The base card is painted first so the hero lies on top of its background.
    OrganicCard::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    QPainterPath shape;
    shape.addRoundedRect(card, cornerRadius, cornerRadius);
    const QRectF hero(card.left(), card.top(), card.width(), heroHeight);
    QPainterPath heroPath;
    heroPath.addRect(hero);
    // The clip is the intersection of the rounded card and the hero rectangle. This makes the
    // hero's top corners follow the card's rounding while its bottom edge stays straight, and it
    // cuts off the circles where they overflow.
    painter.setClipPath(shape.intersected(heroPath));
    painter.fillRect(hero, m_tone.fill);
    const qreal w = hero.width();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 51));
    // Both circles are placed from the right edge, so they keep their spot as the card widens. The
    // first circle (radius 95, centre 39 in and 21 down) spills past the top and right and is
    // clipped.
    painter.drawEllipse(QPointF(hero.left() + w - 39, hero.top() + 21), 95, 95);
    painter.setBrush(QColor(255, 255, 255, 38));
    painter.drawEllipse(QPointF(hero.left() + w - 112, hero.top() + 102), 46, 46);

    // The code, spaced out.
    QFont codeFont = OrganicFont::fixedHeading(13);
    codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    painter.setFont(codeFont);
    painter.setPen(QColor(255, 255, 255, 217));
    const QFontMetricsF codeMetrics(codeFont);
    painter.drawText(QPointF(hero.left() + 22, hero.top() + 20 + codeMetrics.ascent()), m_course.code);

    // The progress, its baseline 18 above the hero's bottom edge.
    const QFont big = OrganicFont::fixedHeading(52);
    const QFont small = OrganicFont::fixedHeading(22);
    const QString number = QString::number(m_course.progress);
    const QFontMetricsF bigMetrics(big);
    // Subtracting the descent puts the bottom of the big font's descent space 18 above the hero's
    // bottom edge.
    const qreal baseline = hero.bottom() - 18 - bigMetrics.descent();
    painter.setPen(Qt::white);
    painter.setFont(big);
    painter.drawText(QPointF(hero.left() + 22, baseline), number);
    painter.setFont(small);
    // The smaller "%" shares the number's baseline and starts 1 past the number's advance, so it
    // sits right after the digits.
    painter.drawText(QPointF(hero.left() + 22 + bigMetrics.horizontalAdvance(number) + 1, baseline),
                     QStringLiteral("%"));

    // The badge.
    const QFont badgeFont = OrganicFont::fixedBody(11, QFont::Bold);
    const QFontMetricsF badgeMetrics(badgeFont);
    const QString badge = badgeText(m_course);
    // The pill adds 11 on each side and 5 above and below the text. It is inset 18 from the hero's
    // right and bottom, matching the progress number's bottom inset, and its radius of half the
    // height rounds the ends fully.
    const QSizeF badgeSize(badgeMetrics.horizontalAdvance(badge) + 22, badgeMetrics.height() + 10);
    const QRectF badgeRect(hero.right() - 18 - badgeSize.width(), hero.bottom() - 18 - badgeSize.height(),
                           badgeSize.width(), badgeSize.height());
    painter.setBrush(QColor(255, 255, 255, 230));
    painter.drawRoundedRect(badgeRect, badgeRect.height() / 2, badgeRect.height() / 2);
    painter.setFont(badgeFont);
    // The text takes the subject's fill colour so it reads against the nearly opaque white pill.
    painter.setPen(m_tone.fill);
    painter.drawText(badgeRect, Qt::AlignCenter, badge);
}

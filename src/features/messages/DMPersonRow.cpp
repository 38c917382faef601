/*
 * Draws one person of the picker as a rounded button. The constructor lays out the avatar, the
 * name, an optional programme line and a trailing check or follow tag, then makes every child
 * transparent to the mouse so clicks, hover and focus land on the row itself. paintEvent fills the
 * rounded surface with fill()'s colour (selected, hovered or at rest) and draws the focus ring on
 * top; hitButton tests presses against the same rounded path, so a press in a cut-off corner
 * misses.
 */
#include "features/messages/DMPersonRow.h"

#include "design/HoverState.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicSurface.h"
#include "design/PlainLabel.h"
#include "design/Tag.h"
#include "features/messages/DMAvatar.h"
#include "model/MessageRecords.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

DMPersonRow::DMPersonRow(const CommunityPerson &person, bool selected, QWidget *parent)
    : FocusRingButton(parent)
    , m_person(person)
    , m_selected(selected)
    , m_hover(new HoverState(this))
{
    setObjectName(QStringLiteral("dmPersonRow"));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(person.name);
    // The selected look comes from the constructor's flag alone, so a click never toggles it here.
    setCheckable(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(Space::m, Space::sPlus, Space::m, Space::sPlus);
    row->setSpacing(11);
    QWidget *avatar = dmAvatar(person, false, 36, false);
    avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(avatar);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(Space::xxs);
    QLabel *name = plainLabel(person.name, OrganicFont::body(14, QFont::DemiBold), Organic::text);
    name->setObjectName(QStringLiteral("dmPersonName"));
    texts->addWidget(name);
    const QString line = programmeLine(person);
    // With neither programme nor year there is no second label, and the name stands alone in the
    // text column.
    if (!line.isEmpty())
        texts->addWidget(plainLabel(line, OrganicFont::body(TextSize::caption), Organic::neutral600));
    row->addLayout(texts, 1);

    // Selection wins over following: a chosen person the viewer follows shows only the check.
    if (selected) {
        row->addWidget(symbolLabel(QStringLiteral("checkmark.circle.fill"), 16, Organic::accent2));
    } else if (person.following.value_or(false)) {
        row->addWidget(new Tag(QStringLiteral("已关注"), Tag::Tone::Sage));
    }
    // Runs last, so it covers the avatar, the labels and the trailing mark added above.
    for (QWidget *child : findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString DMPersonRow::programmeLine(const CommunityPerson &person)
{
    // The leading :: calls the free function of this name rather than this static member, which
    // would call itself.
    return ::programmeLine(person.program, person.yearLabel);
}

QColor DMPersonRow::fill() const
{
    if (m_selected)
        return Organic::sage200;
    // The selected fill ignores hover; hover only darkens an unselected row.
    return m_hover->isHovering() ? Organic::neutral200 : Organic::neutral100;
}

void DMPersonRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    OrganicSurface surface;
    surface.fill = fill();
    surface.radius = cornerRadius;
    surface.paint(painter, QRectF(rect()));
    paintFocusRing(painter, QRectF(rect()), cornerRadius);
}

bool DMPersonRow::hitButton(const QPoint &pos) const
{
    OrganicSurface surface;
    surface.radius = cornerRadius;
    // Uses the same radius as paintEvent, so the area that takes presses matches the drawn shape.
    return surface.path(QRectF(rect())).contains(QPointF(pos));
}

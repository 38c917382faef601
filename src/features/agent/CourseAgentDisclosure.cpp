/*
 * Builds a foldable group: a flat button holding a chevron and the title, above a box that indents
 * the given content and stays hidden until the group unfolds. A click on the header calls toggle,
 * and setUnfolded swaps the chevron picture and shows or hides the box, which it reaches as the
 * content's parent widget, so the content has to stay inside that box.
 */
#include "features/agent/CourseAgentDisclosure.h"

#include "design/BareButton.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicIcon.h"
#include "design/PlainLabel.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QTransform>
#include <QVBoxLayout>

namespace {

constexpr qreal chevronSide = 11;

// Folded, this is the right-pointing icon as drawn; unfolded, the same icon turned 90 degrees to
// point down. A null pixmap is returned as it is, unturned.
QPixmap chevron(bool unfolded, qreal devicePixelRatio)
{
    QPixmap pixmap =
        OrganicIcon::pixmap(QStringLiteral("chevron.right"), chevronSide, Organic::neutral800, devicePixelRatio);
    if (!unfolded || pixmap.isNull())
        return pixmap;
    QPixmap turned = pixmap.transformed(QTransform().rotate(90), Qt::SmoothTransformation);
    // Copies the source's device pixel ratio onto the turned pixmap so it draws at the same
    // logical size as the folded chevron.
    turned.setDevicePixelRatio(pixmap.devicePixelRatio());
    return turned;
}

} // namespace

CourseAgentDisclosure::CourseAgentDisclosure(const QString &title, QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_header(new BareButton)
    , m_chevron(new QLabel)
    , m_content(content)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header->setText(title);
    m_header->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(8);
    // Fixed at 14 by 14 (11 + 3), so the label keeps one size whichever way the chevron points.
    m_chevron->setFixedSize(int(chevronSide) + 3, int(chevronSide) + 3);
    m_chevron->setAlignment(Qt::AlignCenter);
    m_chevron->setPixmap(chevron(false, devicePixelRatioF()));
    QLabel *label = plainLabel(title, OrganicFont::body(13.5, QFont::DemiBold), Organic::neutral800, true);
    // The chevron and the title let mouse events through, so a click anywhere on the line reaches
    // the header button and toggles the group.
    m_chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    row->addWidget(label, 1);
    column->addWidget(m_header);

    // The content is indented under the title, as a disclosure group's is.
    auto *box = new QWidget;
    auto *inner = new QVBoxLayout(box);
    // The left indent is the chevron's side plus 11, so 22 pixels.
    inner->setContentsMargins(int(chevronSide) + 11, 0, 0, 0);
    inner->addWidget(m_content);
    box->setObjectName(QStringLiteral("disclosureContent"));
    box->hide();
    column->addWidget(box);

    connect(m_header, &QAbstractButton::clicked, this, &CourseAgentDisclosure::toggle);
}

void CourseAgentDisclosure::setUnfolded(bool unfolded)
{
    // Setting the current state again does nothing, so no pixmap is rebuilt.
    if (unfolded == m_unfolded)
        return;
    m_unfolded = unfolded;
    m_chevron->setPixmap(chevron(unfolded, devicePixelRatioF()));
    m_content->parentWidget()->setVisible(unfolded);
}

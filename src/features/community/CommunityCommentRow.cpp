#include "features/community/CommunityCommentRow.h"

#include "design/Avatar.h"
#include "design/AvatarTone.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicShadow.h"
#include "design/PlainLabel.h"
#include "design/chat/BubbleShape.h"
#include "design/text/PlainDocument.h"
#include "design/text/SelectableText.h"
#include "features/community/CommunityMediaGrid.h"
#include "support/OrvaneDate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// The bubble: its fill and shadow painted around whatever its layout holds.
class CommentBubble : public QWidget
{
public:
    CommentBubble()
    {
        const QMargins room = OrganicShadow::margins(Organic::shadowSm);
        setContentsMargins(room + QMargins(CommunityCommentRow::padding, CommunityCommentRow::padding,
                                           CommunityCommentRow::padding, CommunityCommentRow::padding));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF shape = QRectF(rect()).marginsRemoved(QMarginsF(OrganicShadow::margins(Organic::shadowSm)));
        const QPainterPath outline =
            BubbleShape::smoothRect(shape, CommunityCommentRow::speakerRadius, CommunityCommentRow::radius,
                                    CommunityCommentRow::radius, CommunityCommentRow::radius);
        OrganicShadow::paint(painter, outline, Organic::shadowSm);
        painter.fillPath(outline, Organic::neutral100);
    }
};

// A label cannot space the lines of plain text; a plain document in a selectable text can, and
// still reads nothing in the reply as markup.
SelectableText *bodyText(const QString &text)
{
    auto *body = new SelectableText(
        *plainDocument(text, OrganicFont::body(14), Organic::neutral800, CommunityCommentRow::bodyLineSpacing));
    body->setObjectName(QStringLiteral("communityReplyBody"));
    return body;
}

} // namespace

CommunityCommentRow::CommunityCommentRow(const Post &reply, const FigureSource &media, const QDateTime &now,
                                         QWidget *parent)
    : QWidget(parent)
    , m_reply(reply)
{
    setObjectName(QStringLiteral("communityReply"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(11);
    const auto [background, foreground] = AvatarTone::colors(reply.author.id);
    row->addWidget(
        new Avatar(reply.author.initials, reply.author.avatarUrl, background, foreground, 34, false, reply.author.name),
        0, Qt::AlignTop);

    auto *bubble = new CommentBubble;
    auto *column = new QVBoxLayout(bubble);
    column->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setSpacing(Space::xsPlus);
    QLabel *name = plainLabel(reply.author.name, OrganicFont::body(TextSize::bodyPlus, QFont::Bold), Organic::text);
    name->setObjectName(QStringLiteral("communityReplyAuthor"));
    header->addWidget(name);
    QLabel *time = plainLabel(QStringLiteral("· ") + OrvaneDate::relative(reply.createdAt, now),
                              OrganicFont::body(TextSize::caption), Organic::neutral600);
    header->addWidget(time);
    header->addStretch(1);
    column->addLayout(header);
    column->addSpacing(5);
    column->addWidget(bodyText(reply.body));
    if (reply.media && !reply.media->empty()) {
        column->addSpacing(Space::sPlus);
        column->addWidget(new CommunityMediaGrid(*reply.media, media));
    }
    row->addWidget(bubble, 1);
}

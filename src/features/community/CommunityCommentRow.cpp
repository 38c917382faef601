/*
 * Builds one read-only reply row: an avatar beside a painted bubble holding the name, the relative
 * time, the body and any photos. The constructor builds the content once. setReply compares the
 * new reply with the stored one and rebuilds the whole content widget only when author, body or
 * shown media differ. Otherwise it only hands the media grid its new list and rewrites the time.
 * build replaces m_content and m_time, so any pointer into the old content is dead after a
 * rebuild.
 */
#include "features/community/CommunityCommentRow.h"

#include "design/Avatar.h"
#include "design/AvatarTone.h"
#include "design/Discard.h"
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
        // The margins are the shadow's room plus the padding, so the children sit inside the
        // painted shape and the shadow has space outside it.
        const QMargins room = OrganicShadow::margins(Organic::shadowSm);
        setContentsMargins(room + QMargins(CommunityCommentRow::padding, CommunityCommentRow::padding,
                                           CommunityCommentRow::padding, CommunityCommentRow::padding));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The outline is inset by the same shadow margins as the contents, so the shadow drawn
        // around it stays inside the widget's rect.
        const QRectF shape = QRectF(rect()).marginsRemoved(QMarginsF(OrganicShadow::margins(Organic::shadowSm)));
        // One corner gets speakerRadius (8) and the other three get radius (24).
        const QPainterPath outline =
            BubbleShape::smoothRect(shape, CommunityCommentRow::speakerRadius, CommunityCommentRow::radius,
                                    CommunityCommentRow::radius, CommunityCommentRow::radius);
        // The shadow goes down first, and the fill painted over it covers its inner part.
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
    , m_media(media)
    , m_now(now)
{
    setObjectName(QStringLiteral("communityReply"));
    // The row layout must exist before build, which adds the content to layout(); it holds only
    // the current content widget.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    build();
}

namespace {

// The relative time, led by a middle dot, as the header shows it beside the name.
QString commentTime(const Post &reply, const QDateTime &now)
{
    return QStringLiteral("· ") + OrvaneDate::relative(reply.createdAt, now);
}

} // namespace

void CommunityCommentRow::setReply(const Post &reply, const QDateTime &now)
{
    // A reply without media is compared as an empty list, so absent and empty media read alike
    // here.
    const std::vector<PostMedia> noMedia;
    const std::vector<PostMedia> &media = reply.media ? *reply.media : noMedia;
    const bool same = reply.author == m_reply.author && reply.body == m_reply.body &&
                      CommunityMediaGrid::showsSame(media, m_reply.media ? *m_reply.media : noMedia);
    // Stored before any rebuild, because build reads m_reply and m_now rather than its arguments.
    m_reply = reply;
    m_now = now;
    // A rebuild writes the time for m_now itself, so no setNow follows it.
    if (!same) {
        build();
        return;
    }
    // The grid exists only when the reply had media at build time; with none, findChild yields
    // null and this is skipped.
    if (auto *grid = m_content->findChild<CommunityMediaGrid *>())
        grid->setMedia(media);
    setNow(now);
}

void CommunityCommentRow::setNow(const QDateTime &now)
{
    m_now = now;
    const QString time = commentTime(m_reply, m_now);
    // Leaves the label alone when the text is unchanged, e.g. "· 5 minutes" read again within the
    // same minute.
    if (m_time && m_time->text() != time)
        m_time->setText(time);
}

void CommunityCommentRow::build()
{
    // On the first call m_content is still null; later calls drop the previous content before
    // building anew.
    discardWidget(m_content);
    m_content = new QWidget;
    auto *row = new QHBoxLayout(m_content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(11);
    const Post &reply = m_reply;
    // Colours come from the author's id, so one author keeps the same tone in every row.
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
    // Kept in m_time so setNow can rewrite it later without a rebuild.
    m_time = plainLabel(commentTime(reply, m_now), OrganicFont::body(TextSize::caption), Organic::neutral600);
    m_time->setObjectName(QStringLiteral("communityReplyTime"));
    header->addWidget(m_time);
    header->addStretch(1);
    column->addLayout(header);
    column->addSpacing(5);
    column->addWidget(bodyText(reply.body));
    // No grid and no extra spacing for absent or empty media; setReply relies on the grid's
    // absence then.
    if (reply.media && !reply.media->empty()) {
        column->addSpacing(Space::sPlus);
        column->addWidget(new CommunityMediaGrid(*reply.media, m_media));
    }
    row->addWidget(bubble, 1);
    layout()->addWidget(m_content);
}

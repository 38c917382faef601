/*
 * Lays out up to four of a post's pictures as clickable cells, and opens a viewer for the one
 * clicked. The constructor builds one CommunityRemoteImage per cell, keeps them in m_images in
 * list order, and wires each cell's click to open() with its index. setMedia() accepts a new list
 * only when showsSame() holds, so it can hand each cell, and the open viewer, the item at the same
 * index. open() keeps at most one viewer, tracked by a QPointer that clears when the viewer
 * deletes itself on close.
 */
#include "features/community/CommunityMediaGrid.h"

#include "design/BareButton.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/PlainLabel.h"
#include "features/community/CommunityMediaViewer.h"
#include "features/community/CommunityRemoteImage.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString liveType = QStringLiteral("live_photo");

// "实况" with its symbol on a dark capsule, over a live photo's corner.
class LiveBadge : public QWidget
{
public:
    explicit LiveBadge(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("communityLiveBadge"));
        // Clicks pass through the badge to the cell beneath, so the badge never blocks opening the
        // picture.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(9, 6, 9, 6);
        row->setSpacing(4);
        row->addWidget(symbolLabel(QStringLiteral("livephoto"), 11, Qt::white));
        row->addWidget(
            plainLabel(CommunityMediaGrid::liveBadgeText(), OrganicFont::fixedBody(10.5, QFont::Bold), Qt::white));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.7f));
        // A corner radius of half the height turns the rectangle into a capsule.
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
};

// The largest a cell can be: as high as its row, and no wider than the widest screen (its card
// never is), half of that in a grid of two columns.
QSize shownAtMost(int shown)
{
    int width = 0;
    // Takes the widest of all screens so the limit holds on any of them; with screens 1920 and
    // 2560 wide, a two-column cell gets at most 1280 by 160.
    for (const QScreen *screen : QGuiApplication::screens())
        width = std::max(width, screen->availableGeometry().width());
    if (shown == 1)
        return {width, CommunityMediaGrid::singleHeight};
    return {width / 2, CommunityMediaGrid::cellHeight};
}

QString nonEmpty(const std::optional<QString> &text, const QString &otherwise)
{
    // An absent or empty alt falls back to the given text.
    return text && !text->isEmpty() ? *text : otherwise;
}

} // namespace

CommunityMediaGrid::CommunityMediaGrid(const std::vector<PostMedia> &media, const FigureSource &source, QWidget *parent)
    : QWidget(parent)
    , m_media(media)
    , m_source(source)
{
    setObjectName(QStringLiteral("communityMediaGrid"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(gap);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // Example: six items give four cells; index 3 goes to row 1, column 1, and items 4 and 5 get
    // no cell.
    const int shown = std::min<int>(int(media.size()), maximumShown);
    for (int index = 0; index < shown; ++index) {
        const PostMedia &item = media[std::size_t(index)];
        auto *cell = new BareButton;
        cell->setObjectName(QStringLiteral("communityMediaCell"));
        cell->setCursor(Qt::PointingHandCursor);
        cell->setFixedHeight(shown == 1 ? singleHeight : cellHeight);
        cell->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Alt texts are the author's: plain, never read as markup.
        cell->setToolTip(plainToolTip(nonEmpty(item.alt, QStringLiteral("查看图片"))));
        cell->setAccessibleName(nonEmpty(item.alt, QStringLiteral("查看动态图片")));
        auto *fill = new QVBoxLayout(cell);
        fill->setContentsMargins(0, 0, 0, 0);
        auto *image =
            new CommunityRemoteImage(item.url, CommunityRemoteImage::ContentMode::Fill, m_source, shownAtMost(shown));
        image->setOutline(this, radius);
        fill->addWidget(image);
        // Kept in the same order as m_media, so setMedia() can pair each image with the item at
        // its index.
        m_images.push_back(image);
        if (item.type == liveType) {
            auto *badge = new LiveBadge(cell);
            badge->adjustSize();
            // The badge is a child of the cell but outside its layout, so it floats at 9, 9 and is
            // raised above the image.
            badge->move(9, 9);
            badge->raise();
        }
        connect(cell, &QAbstractButton::clicked, this, [this, index] { open(std::size_t(index)); });
        // A single picture spans both columns; otherwise the cells fill two per row.
        if (shown == 1)
            grid->addWidget(cell, 0, 0, 1, 2);
        else
            grid->addWidget(cell, index / 2, index % 2);
    }
}

bool CommunityMediaGrid::showsSame(const std::vector<PostMedia> &a, const std::vector<PostMedia> &b)
{
    const auto object = [](const PostMedia &item) { return item.objectKey ? item.objectKey : item.url; };
    // A cell built without a link shows the placeholder for good: a link that comes later for
    // the same object needs a cell of its own.
    const auto linked = [](const PostMedia &item) { return item.url && !item.url->isEmpty(); };
    // The four-iterator std::equal also fails when the two lengths differ.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](const PostMedia &x, const PostMedia &y) {
        return x.id == y.id && object(x) == object(y) && linked(x) == linked(y) && x.type == y.type && x.alt == y.alt;
    });
}

void CommunityMediaGrid::setMedia(const std::vector<PostMedia> &media)
{
    if (!showsSame(media, m_media))
        return;
    m_media = media;
    for (std::size_t index = 0; index < m_images.size(); ++index)
        m_images[index]->offerLink(m_media[index].url);
    // The viewer shows the item it was opened with, so it is offered the link at that same index.
    if (m_viewer && m_viewerIndex < m_media.size())
        m_viewer->image()->offerLink(m_media[m_viewerIndex].url);
}

void CommunityMediaGrid::open(std::size_t index)
{
    if (index >= m_media.size())
        return;
    const PostMedia item = m_media[index];
    // Only one viewer at a time: an open one closes before the next is made.
    if (m_viewer)
        m_viewer->close();
    m_viewer = new CommunityMediaViewer(item, m_source, window());
    m_viewerIndex = index;
    // The viewer deletes itself when closed, which clears the QPointer m_viewer.
    m_viewer->setAttribute(Qt::WA_DeleteOnClose);
    m_viewer->open();
}

#include "features/community/CommunityMediaViewer.h"

#include "app/ReduceMotion.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/RoundIconButton.h"
#include "design/media/ZoomCanvas.h"
#include "design/text/ClampedText.h"
#include "features/community/CommunityRemoteImage.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int inset = 18;
constexpr int closeSize = 40;
// Between the close row and the caption, as between the rows of a column.
constexpr int rowGap = 8;

QColor white(qreal opacity)
{
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}

// The caption in a capsule of faint white, as wide as its text where the viewer allows; where
// it does not, the text wraps and the capsule grows to its lines, so a long description is read
// whole. It grows no higher than the room it is given: beyond that its lines scroll inside it,
// so it never reaches over the close button or past the window's top.
class CaptionCapsule : public QWidget
{
public:
    CaptionCapsule(const QString &text, QWidget *parent)
        : QWidget(parent)
        , m_text(new ClampedText(text, OrganicFont::body(13), white(0.9), ClampedText::noLineLimit))
        , m_scroll(SheetFrame::scrollArea(m_text))
    {
        setObjectName(QStringLiteral("communityViewerCaptionCapsule"));
        m_text->setObjectName(QStringLiteral("communityViewerCaption"));
        m_scroll->setObjectName(QStringLiteral("communityViewerCaptionScroll"));
        // The capsule sets the room; the scroll area's own least size would push past its padding.
        m_scroll->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        // Read with the wheel; no stop for Tab, as the caption never was one.
        m_scroll->setFocusPolicy(Qt::NoFocus);
        // A thin scroller in the caption's own faint white, not the light box of a window's.
        m_scroll->verticalScrollBar()->setStyleSheet(
            QStringLiteral("QScrollBar:vertical { background: transparent; width: 6px; margin: 0; }"
                           "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 0.4); border-radius: 3px;"
                           " min-height: 24px; }"
                           "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                           "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(14, 9, 14, 9);
        layout->addWidget(m_scroll);
    }

    // Placed with its bottom left corner at `corner`, no wider than `room` and no higher than
    // `tallest`.
    void place(QPoint corner, int room, int tallest)
    {
        const QMargins pad = layout()->contentsMargins();
        const int natural = int(std::ceil(QFontMetricsF(m_text->font()).horizontalAdvance(m_text->text()))) + 1;
        const int width = std::min(natural + pad.left() + pad.right(), room);
        const int whole = m_text->heightForWidth(width - pad.left() - pad.right()) + pad.top() + pad.bottom();
        const int height = std::min(whole, tallest);
        // Only lines that do not fit show a scroller: one in place for good would narrow them all.
        m_scroll->setVerticalScrollBarPolicy(whole > height ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        setGeometry(corner.x(), corner.y() - height, width, height);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(white(0.12));
        // One line is a capsule; more keep the one line's corners, since a radius of half their
        // height would round their line ends off the background.
        const QMargins pad = layout()->contentsMargins();
        const qreal oneLine = std::ceil(QFontMetricsF(m_text->font()).height()) + pad.top() + pad.bottom();
        const qreal radius = std::min<qreal>(height(), oneLine) / 2;
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
    }

private:
    ClampedText *m_text;
    QScrollArea *m_scroll;
};

} // namespace

CommunityMediaViewer::CommunityMediaViewer(const PostMedia &item, const FigureSource &source, QWidget *parent)
    : SheetFrame(item.alt && !item.alt->isEmpty() ? *item.alt : QStringLiteral("查看图片"), parent)
    , m_image(new CommunityRemoteImage(item.url, CommunityRemoteImage::ContentMode::Fit, source))
    , m_canvas(new ZoomCanvas(m_image, ReduceMotion::isOn()))
    , m_close(new RoundIconButton(QStringLiteral("xmark"), white(0.14), Qt::white, closeSize, Organic::Shadow::none(),
                                  QStringLiteral("关闭 (Esc)")))
{
    setObjectName(QStringLiteral("communityMediaViewer"));
    setSizes({minimumWidth, minimumHeight}, {minimumWidth, minimumHeight});
    setBackground(Qt::black);

    m_canvas->setStepControlsShown(false);
    m_canvas->setAttribute(Qt::WA_NoSystemBackground);
    auto *fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(m_canvas);

    m_close->setParent(this);
    m_close->setObjectName(QStringLiteral("communityViewerClose"));
    m_close->setAccessibleName(QStringLiteral("关闭图片查看器"));
    // Esc reaches the dialog's own reject, the same as this button.
    connect(m_close, &QAbstractButton::clicked, this, &SheetFrame::reject);

    if (item.alt && !item.alt->isEmpty()) {
        m_caption = new CaptionCapsule(*item.alt, this);
    }
}

void CommunityMediaViewer::resizeEvent(QResizeEvent *event)
{
    SheetFrame::resizeEvent(event);
    m_close->adjustSize();
    m_close->move(width() - inset - m_close->width(), inset);
    if (m_caption) {
        const int below = m_close->geometry().bottom() + 1 + rowGap;
        static_cast<CaptionCapsule *>(m_caption)->place({inset, height() - inset}, width() - 2 * inset,
                                                        std::max(0, height() - inset - below));
        m_caption->raise();
    }
    m_close->raise();
}

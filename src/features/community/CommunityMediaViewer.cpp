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
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int inset = 18;
constexpr int closeSize = 40;

QColor white(qreal opacity)
{
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}

// The caption in a capsule of faint white, as wide as its text where the viewer allows; where
// it does not, the text wraps and the capsule grows to its lines, so a long description is read
// whole.
class CaptionCapsule : public QWidget
{
public:
    CaptionCapsule(const QString &text, QWidget *parent)
        : QWidget(parent)
        , m_text(new ClampedText(text, OrganicFont::body(13), white(0.9), ClampedText::noLineLimit))
    {
        setObjectName(QStringLiteral("communityViewerCaptionCapsule"));
        m_text->setObjectName(QStringLiteral("communityViewerCaption"));
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(14, 9, 14, 9);
        layout->addWidget(m_text);
    }

    // Placed with its bottom left corner at `corner`, no wider than `room`.
    void place(QPoint corner, int room)
    {
        const QMargins pad = layout()->contentsMargins();
        const int natural = int(std::ceil(QFontMetricsF(m_text->font()).horizontalAdvance(m_text->text()))) + 1;
        const int width = std::min(natural + pad.left() + pad.right(), room);
        const int height = m_text->heightForWidth(width - pad.left() - pad.right()) + pad.top() + pad.bottom();
        setGeometry(corner.x(), corner.y() - height, width, height);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(white(0.12));
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }

private:
    ClampedText *m_text;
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
    m_close->raise();
    if (m_caption) {
        static_cast<CaptionCapsule *>(m_caption)->place({inset, height() - inset}, width() - 2 * inset);
        m_caption->raise();
    }
}

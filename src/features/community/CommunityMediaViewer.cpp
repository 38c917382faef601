#include "features/community/CommunityMediaViewer.h"

#include "app/ReduceMotion.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/PlainLabel.h"
#include "design/RoundIconButton.h"
#include "design/media/ZoomCanvas.h"
#include "features/community/CommunityRemoteImage.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int inset = 18;
constexpr int closeSize = 40;

QColor white(qreal opacity)
{
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}

// The caption's capsule of faint white.
class CaptionLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(white(0.12));
            painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        }
        QLabel::paintEvent(event);
    }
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
        m_caption = new CaptionLabel(this);
        m_caption->setObjectName(QStringLiteral("communityViewerCaption"));
        m_caption->setTextFormat(Qt::PlainText);
        m_caption->setText(*item.alt);
        m_caption->setFont(OrganicFont::body(13));
        m_caption->setContentsMargins(14, 9, 14, 9);
        QPalette captionPalette = m_caption->palette();
        captionPalette.setColor(QPalette::WindowText, white(0.9));
        m_caption->setPalette(captionPalette);
    }
}

void CommunityMediaViewer::resizeEvent(QResizeEvent *event)
{
    SheetFrame::resizeEvent(event);
    m_close->adjustSize();
    m_close->move(width() - inset - m_close->width(), inset);
    m_close->raise();
    if (m_caption) {
        m_caption->setMaximumWidth(width() - 2 * inset);
        m_caption->adjustSize();
        m_caption->move(inset, height() - inset - m_caption->height());
        m_caption->raise();
    }
}

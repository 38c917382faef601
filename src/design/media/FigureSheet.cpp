/*
 * Builds the full-window view of one figure: a header with a one-line caption and a close button,
 * a zoom canvas holding the picture, and a hint line below. The sheet starts its own RemoteImage
 * for the link. sheetPicture puts a spinner, the fitted picture and a failure text on one stack
 * and switches between them on each phase change.
 */
#include "design/media/FigureSheet.h"

#include "design/ActivitySpinner.h"
#include "design/OrganicFont.h"
#include "design/PlainLabel.h"
#include "design/RoundIconButton.h"
#include "design/media/RemoteImage.h"
#include "design/media/ZoomCanvas.h"
#include "design/text/ClampedText.h"

#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

QColor white(qreal opacity)
{
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}

// The picture scaled to fit, centred, drawn at whatever size the canvas gives it.
class FittedPicture : public QWidget
{
public:
    explicit FittedPicture(QWidget *parent = nullptr)
        : QWidget(parent)
    {}
    void setImage(const QImage &image)
    {
        m_image = image;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Nothing is painted until an image is set.
        if (m_image.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Scaled to keep its aspect ratio and centred, so the canvas can give this widget any
        // size.
        QSizeF fitted = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
        const QPointF topLeft((width() - fitted.width()) / 2, (height() - fitted.height()) / 2);
        painter.drawImage(QRectF(topLeft, fitted), m_image);
    }

private:
    QImage m_image;
};

// What the canvas holds: the picture once loaded, the failure text, or a spinner meanwhile.
QWidget *sheetPicture(RemoteImage *image)
{
    auto *holder = new QWidget;
    auto *stack = new QStackedLayout(holder);
    auto *spinnerBox = new QWidget;
    auto *spinnerLayout = new QVBoxLayout(spinnerBox);
    spinnerLayout->addWidget(new ActivitySpinner(20, Qt::white), 0, Qt::AlignCenter);
    auto *picture = new FittedPicture;
    QLabel *failed =
        plainLabel(QStringLiteral("原课件配图暂时无法加载"), OrganicFont::body(13, QFont::DemiBold), Qt::white);
    failed->setAlignment(Qt::AlignCenter);
    // The spinner page is added first, so it is current until showPhase picks a page.
    stack->addWidget(spinnerBox);
    stack->addWidget(picture);
    stack->addWidget(failed);
    const auto showPhase = [stack, spinnerBox, picture, failed, image] {
        switch (image->phase()) {
        case RemoteImage::Phase::Loading:
            stack->setCurrentWidget(spinnerBox);
            break;
        case RemoteImage::Phase::Loaded:
            // The picture is handed the image only once it has loaded.
            picture->setImage(image->image());
            stack->setCurrentWidget(picture);
            break;
        case RemoteImage::Phase::Failed:
            stack->setCurrentWidget(failed);
            break;
        }
    };
    // Shows the phase the image has now, then follows each change; the connection lasts as long as
    // the holder does.
    showPhase();
    QObject::connect(image, &RemoteImage::phaseChanged, holder, showPhase);
    return holder;
}

} // namespace

FigureSheet::FigureSheet(const std::optional<QUrl> &url, const QString &caption, const FigureSource &source,
                         QWidget *parent)
    : SheetFrame(caption, parent)
    // One line: a long caption is cut rather than pushing the close button away.
    , m_caption(new ClampedText(caption, OrganicFont::body(13, QFont::DemiBold), white(0.9), 1))
    , m_close(new RoundIconButton(QStringLiteral("xmark"), white(0.14), Qt::white, 34, Organic::Shadow::none(),
                                  QStringLiteral("关闭")))
    , m_image(new RemoteImage(source.pictures, url, this))
    , m_canvas(new ZoomCanvas(sheetPicture(m_image), source.reduceMotion))
{
    setSizes({minimumWidth, minimumHeight}, {minimumWidth, minimumHeight});
    // A black backdrop behind the white-toned caption, close button and hint.
    setBackground(Qt::black);

    m_caption->setObjectName(QStringLiteral("figureSheetCaption"));
    // Esc reaches the dialog's own reject, the same as this button.
    connect(m_close, &QAbstractButton::clicked, this, &SheetFrame::reject);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(18, 14, 18, 14);
    // The caption takes the spare width, which keeps the close button at the right.
    header->addWidget(m_caption, 1, Qt::AlignVCenter);
    header->addWidget(m_close);

    QLabel *hint = plainLabel(QStringLiteral("滚轮或触控板双指缩放 · 双击放大或还原 · Esc 关闭"),
                              OrganicFont::body(11.5), white(0.75));
    hint->setContentsMargins(12, 12, 12, 12);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(header);
    // The canvas takes all the height the header and the hint leave.
    column->addWidget(m_canvas, 1);
    column->addWidget(hint);
    // The magnified picture stays inside the canvas.
    m_canvas->setAttribute(Qt::WA_NoSystemBackground);
    m_canvas->setAutoFillBackground(false);
}

QString FigureSheet::caption() const
{
    return m_caption->text();
}

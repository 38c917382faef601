/*
 * Builds a figure from one content record: in compact mode a single link button, otherwise a
 * placeholder, the loading picture and a caption in a column. A RemoteImage is created only when
 * the source accepts the link. Each of its phase changes first refreshes the picture and then
 * calls updatePhase, which uses the hover state to decide whether the placeholder, the picture and
 * the hover badge show. Clicking either button opens one FigureSheet at a time on the window.
 */
#include "design/media/Figure.h"

#include "design/ActivitySpinner.h"
#include "design/HoverState.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicIcon.h"
#include "design/PlainLabel.h"
#include "design/media/FigureSheet.h"
#include "design/media/RemoteImage.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr qreal cornerRadius = 28;
constexpr int loadingHeight = 260;
constexpr int placeholderHeight = 120;

QPainterPath roundedPath(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// Courseware pages are printed in full colour; muted a little they sit with the page's tones.
QImage muted(const QImage &source, qreal saturation, qreal contrast)
{
    // 32-bit ARGB, so each scan line can be read and written as QRgb values.
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            const qreal r = qRed(pixel) / 255.0, g = qGreen(pixel) / 255.0, b = qBlue(pixel) / 255.0;
            // Rec. 709 luma weights. Each channel is pulled toward this grey by the saturation,
            // then spread around the middle by the contrast, and alpha is kept. Example with
            // saturation 0.82 and contrast 0.94: a channel at 1.0 beside luma 0.5 becomes 0.91,
            // then 0.885, stored as 226.
            const qreal luma = 0.2126 * r + 0.7152 * g + 0.0722 * b;
            const auto adjust = [&](qreal channel) {
                const qreal saturated = luma + (channel - luma) * saturation;
                return std::clamp(int(((saturated - 0.5) * contrast + 0.5) * 255 + 0.5), 0, 255);
            };
            line[x] = qRgba(adjust(r), adjust(g), adjust(b), qAlpha(pixel));
        }
    }
    return image;
}

// The placeholder of a figure that cannot be shown.
class FigurePlaceholder : public QWidget
{
public:
    FigurePlaceholder()
    {
        setFixedHeight(placeholderHeight);
        auto *row = new QHBoxLayout(this);
        row->setSpacing(9);
        // Stretches on both sides centre the symbol and the text.
        row->addStretch(1);
        row->addWidget(symbolLabel(QStringLiteral("photo.badge.exclamationmark"), 14, Organic::neutral700));
        row->addWidget(plainLabel(QStringLiteral("原课件配图暂时无法加载"), OrganicFont::body(12.5, QFont::DemiBold),
                                  Organic::neutral700));
        row->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(roundedPath(QRectF(rect()), cornerRadius), Organic::neutral200);
    }
};

// The picture as a button: a busy tile while it loads, then the picture at the column's width.
class FigurePicture : public QAbstractButton
{
public:
    explicit FigurePicture(RemoteImage *image)
        : m_image(image)
    {
        setCursor(Qt::PointingHandCursor);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        m_spinner = new ActivitySpinner(20, Organic::accent, this);
    }

    void phaseChanged()
    {
        // Only a loaded picture is kept, and the muted copy is dropped so the next paint rebuilds
        // it from the new picture.
        m_picture = m_image->phase() == RemoteImage::Phase::Loaded ? m_image->image() : QImage();
        m_muted = QImage();
        m_spinner->setVisible(m_image->phase() == RemoteImage::Phase::Loading);
        // The height for a width changes with the picture, so the layout has to ask again.
        updateGeometry();
        update();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Until there is a picture, a tile of fixed height stands in.
        if (m_picture.isNull() || m_picture.width() == 0)
            return loadingHeight;
        // The height follows the picture's aspect ratio and is at least 1; the product is 64-bit
        // so it cannot overflow. Example: 400 wide for a 1200 × 900 picture gives 300.
        return std::max(1, int(qint64(width) * m_picture.height() / m_picture.width()));
    }
    QSize sizeHint() const override { return {400, heightForWidth(400)}; }

    // The muted copy last drawn, in device pixels.
    QSize mutedSize() const { return m_muted.size(); }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        m_spinner->adjustSize();
        m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QPainterPath shape = roundedPath(QRectF(rect()), cornerRadius);
        if (m_picture.isNull()) {
            // With no picture, a plain tile; while loading, the spinner shows over it.
            painter.fillPath(shape, Organic::sage200);
            return;
        }
        painter.fillPath(shape, Organic::neutral100);
        painter.setClipPath(shape);
        const QSizeF fitted = QSizeF(m_picture.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
        // Muted at the size it is shown: a full courseware page muted pixel by pixel on the GUI
        // thread takes seconds, the few pixels of the column do not.
        const QSize device = (fitted * devicePixelRatioF()).toSize().boundedTo(m_picture.size()).expandedTo({1, 1});
        // Rebuilt only when the device size changes. The size is bounded by the picture, so the
        // copy is never larger than the source. Example: shown at 400 × 300 at ratio 2 from a 1200
        // × 900 picture, the copy is 800 × 600.
        if (m_muted.size() != device) {
            m_muted = muted(m_picture.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 0.82, 0.94);
        }
        // Centred in the button; where the widget's shape differs from the picture's, the neutral
        // fill shows at the sides.
        painter.drawImage(QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted),
                          m_muted);
    }

private:
    RemoteImage *m_image;
    ActivitySpinner *m_spinner;
    QImage m_picture;
    QImage m_muted;
};

// The compact reference: a symbol and a one-line link text.
class FigureLink : public QAbstractButton
{
public:
    explicit FigureLink(const QString &text)
    {
        setText(text);
        setCursor(Qt::PointingHandCursor);
        setFont(OrganicFont::body(12.5, QFont::DemiBold));
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // Icon, gap and text, plus 2 points; at least 16 high.
        return {int(iconSide + spacing) + metrics.horizontalAdvance(text()) + 2, std::max(metrics.height(), 16)};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // A disabled link is drawn faded.
        painter.setOpacity(isEnabled() ? 1.0 : 0.45);
        const QPixmap icon = OrganicIcon::pixmap(QStringLiteral("doc.text.magnifyingglass"), iconSide,
                                                 Organic::accent700, devicePixelRatioF());
        painter.drawPixmap(QPointF(0, (height() - iconSide) / 2), icon);
        painter.setPen(Organic::accent700);
        painter.setFont(font());
        painter.drawText(QRectF(iconSide + spacing, 0, width() - iconSide - spacing, height()),
                         Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
    }

private:
    static constexpr qreal iconSide = 13;
    static constexpr qreal spacing = 5;
};

} // namespace

Figure::Figure(const Content &content, bool compactReference, const FigureSource &source, QWidget *parent)
    : QWidget(parent)
    , m_content(content)
    , m_compact(compactReference)
    , m_source(source)
    , m_link(source.accepted(content.url))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(9);

    if (m_compact) {
        m_button = new FigureLink(QStringLiteral("查看已引用的") + caption());
        m_button->setToolTip(QStringLiteral("在新窗口放大原页"));
        // Without an accepted link the reference cannot open anything.
        m_button->setEnabled(m_link.has_value());
        connect(m_button, &QAbstractButton::clicked, this, &Figure::openSheet);
        column->addWidget(m_button, 0, Qt::AlignLeft);
        // A compact figure has no placeholder, picture or caption.
        return;
    }

    // Added in normal mode whether or not the link was accepted; updatePhase hides it unless the
    // picture failed or was never requested.
    m_placeholder = new FigurePlaceholder;
    column->addWidget(m_placeholder);
    if (m_link) {
        m_image = new RemoteImage(m_source.pictures, m_link, this);
        auto *picture = new FigurePicture(m_image);
        m_button = picture;
        m_button->setToolTip(QStringLiteral("点击放大，双击还原"));
        m_button->setAccessibleName(m_content.description.value_or(caption()));
        connect(m_button, &QAbstractButton::clicked, this, &Figure::openSheet);
        m_badge =
            plainLabel(QStringLiteral("点击放大原页"), OrganicFont::fixedBody(11, QFont::Medium), Organic::neutral800);
        m_badge->setObjectName(QStringLiteral("figureHoverBadge"));
        // A child of the button, so it floats over the picture where updatePhase places it.
        m_badge->setParent(m_button);
        m_badge->setContentsMargins(12, 7, 12, 7);
        m_badge->setAutoFillBackground(false);
        m_badge->setStyleSheet(QStringLiteral("background: rgba(249, 244, 237, 0.92); border-radius: 13px;"));
        m_badge->hide();
        m_hover = new HoverState(m_button);
        connect(m_hover, &HoverState::hoveringChanged, this, [this] { updatePhase(); });
        // The picture takes the new phase first, so updatePhase reads its current state.
        connect(m_image, &RemoteImage::phaseChanged, this, [this, picture] {
            picture->phaseChanged();
            updatePhase();
        });
        // Reads the phase the image already has, before any change arrives.
        picture->phaseChanged();
        column->addWidget(m_button);
    }
    column->addWidget(plainLabel(caption(), OrganicFont::body(12), Organic::neutral600, true));
    updatePhase();
}

Figure::~Figure() = default;

QString Figure::caption(const std::optional<QString> &sourceName, const std::optional<qint64> &page)
{
    const QString source = sourceName.value_or(QStringLiteral("Moodle 课件"));
    if (page)
        return source + QStringLiteral(" · 第 ") + QString::number(*page) + QStringLiteral(" 页原图");
    return source + QStringLiteral(" · 原始配图");
}

QString Figure::caption() const
{
    return caption(m_content.sourceName, m_content.page);
}

QString Figure::sheetCaption() const
{
    return m_content.description ? caption() + QStringLiteral(" · ") + *m_content.description : caption();
}

bool Figure::showsPlaceholder() const
{
    // Visibility relative to this figure, so the answer holds even before the figure itself is
    // shown.
    return m_placeholder && m_placeholder->isVisibleTo(this);
}

QSize Figure::mutedPictureSize() const
{
    const auto *picture = dynamic_cast<const FigurePicture *>(m_button);
    // A compact figure's button is a link, so the size is empty.
    return picture ? picture->mutedSize() : QSize();
}

bool Figure::showsHoverBadge() const
{
    return m_badge && m_badge->isVisibleTo(this);
}

void Figure::setHovering(bool hovering)
{
    if (m_hover)
        m_hover->setHovering(hovering);
}

void Figure::updatePhase()
{
    if (m_compact)
        return;
    // With no image (the link was rejected), the figure counts as failed.
    const bool failed = !m_image || m_image->phase() == RemoteImage::Phase::Failed;
    m_placeholder->setVisible(failed);
    // Without a button there is no badge or hover state to update.
    if (!m_button)
        return;
    m_button->setVisible(!failed);
    const bool badge = m_hover->isHovering() && m_image->phase() == RemoteImage::Phase::Loaded;
    if (badge) {
        m_badge->adjustSize();
        // 12 points in from the button's bottom-right corner, raised above the picture.
        m_badge->move(m_button->width() - m_badge->width() - 12, m_button->height() - m_badge->height() - 12);
        m_badge->raise();
    }
    m_badge->setVisible(badge);
}

FigureSheet *Figure::sheet() const
{
    return m_sheet;
}

void Figure::openSheet()
{
    // One sheet at a time; the guarded pointer turns null once the sheet closes and deletes
    // itself, so a later click opens a new one.
    if (m_sheet)
        return;
    auto *sheet = new FigureSheet(m_link, sheetCaption(), m_source, window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = sheet;
    sheet->open();
}

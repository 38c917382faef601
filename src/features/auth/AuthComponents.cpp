/*
 * Builds the shared pieces of the sign-in screens: a brand lockup, page and card column builders,
 * error and notice rows, a sheet header with a close button and Escape shortcut, a wrapping flow
 * layout with pill choices placed by it, fixed links to service pages, and a link button. Every
 * link button opens its URL through one process-wide opener when one is set, and through the
 * desktop otherwise. The flow layout reports its size and places its items by the same wrapping
 * rule, applied to the item sizes and gap passed in, so the height it asks for is the height it
 * fills.
 */
#include "features/auth/AuthComponents.h"

#include "design/HoverState.h"
#include "design/PlainLabel.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicIcon.h"
#include "design/OrganicShadowCaster.h"
#include "design/OrganicSurface.h"
#include "design/PillToggle.h"
#include "design/RoundIconButton.h"
#include "network/APIConfig.h"

#include <QDesktopServices>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// The circle with the brand letter.
class BrandMark : public QWidget
{
public:
    // The widget's size is rounded up to whole pixels while the circle uses the exact size: a size
    // of 40.5 gives a 41 by 41 widget holding a 40.5 circle.
    explicit BrandMark(qreal size) : m_size(size) { setFixedSize(qCeil(size), qCeil(size)); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Organic::accent);
        painter.drawEllipse(QRectF(0, 0, m_size, m_size));
        painter.setPen(Qt::white);
        // The letter scales with the mark: a 40 mark gets a 19.2 font.
        painter.setFont(OrganicFont::fixedHeading(m_size * 0.48));
        painter.drawText(QRectF(0, 0, m_size, m_size), Qt::AlignCenter, QStringLiteral("O"));
    }

private:
    qreal m_size;
};

// One opener for all link buttons, empty until setOpener gives it a function.
AuthLinkButton::Opener &linkOpener()
{
    static AuthLinkButton::Opener opener;
    return opener;
}

QString serviceAuthority()
{
    const QUrl base = APIConfig::production();
    // Keeps only what follows the last '@', dropping any user info: "user@host:8443" gives
    // "host:8443".
    return base.authority(QUrl::FullyEncoded).section(u'@', -1);
}

} // namespace

// ---------------------------------------------------------------------------------------------

AuthBrandLockup::AuthBrandLockup(qreal markSize, QWidget *parent) : QWidget(parent), m_markSize(markSize)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(11);
    row->addWidget(new BrandMark(markSize), 0, Qt::AlignVCenter);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(plainLabel(QStringLiteral("Orvane"), OrganicFont::fixedHeading(21), Organic::accent700));
    names->addWidget(plainLabel(QStringLiteral("VRQA Academic Hub"), OrganicFont::fixedBody(11), Organic::neutral600));
    row->addLayout(names);
    row->addStretch();
    // Read as one element: the children say nothing on their own.
    setAccessibleName(QStringLiteral("Orvane · VRQA Academic Hub"));
    // findChildren searches all descendants, so every nested label loses its name and only the
    // lockup's name remains.
    for (auto *child : findChildren<QWidget *>())
        child->setAccessibleName(QString());
}

// ---------------------------------------------------------------------------------------------

AuthColumn authStepPage()
{
    // The caller fills the returned column; the page has no margins or spacing of its own.
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return {page, column};
}

AuthColumn authStepCard(int width)
{
    auto *card = new SurfaceWidget(Organic::neutral100, 32);
    // Only the width is fixed; the height follows the column's content.
    card->setFixedWidth(width);
    auto *shadow = new OrganicShadowCaster(card, 32);
    shadow->setShadows({Organic::shadowMd});
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(36, 36, 36, 36);
    column->setSpacing(0);
    return {card, column};
}

// ---------------------------------------------------------------------------------------------

AuthErrorText::AuthErrorText(const QString &text, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(7);
    row->addWidget(symbolLabel(QStringLiteral("exclamationmark.circle.fill"), 13, Organic::accent700), 0, Qt::AlignTop);
    m_label = plainLabel(QString(), OrganicFont::body(12.5, QFont::DemiBold), Organic::accent700, true);
    row->addWidget(m_label, 1, Qt::AlignTop);
    // Goes through setText so the accessible name is set from the start too.
    setText(text);
}

QString AuthErrorText::text() const
{
    return m_label->text();
}

void AuthErrorText::setText(const QString &text)
{
    m_label->setText(text);
    // The accessible name follows every text change and carries the error prefix before the text.
    setAccessibleName(QStringLiteral("错误：") + text);
}

// ---------------------------------------------------------------------------------------------

AuthNotice::AuthNotice(const QString &symbol, const QString &text, QWidget *parent)
    : SurfaceWidget(Organic::sage200, 18, parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(13, 13, 13, 13);
    row->setSpacing(9);
    row->addWidget(symbolLabel(symbol, 14, Organic::sage700), 0, Qt::AlignTop);
    auto *label = plainLabel(text, OrganicFont::body(11.5), Organic::sage800, true);
    row->addWidget(label, 1, Qt::AlignTop);
}

// ---------------------------------------------------------------------------------------------

AuthSheetHeader::AuthSheetHeader(const QString &title, const std::optional<QString> &subtitle,
                                 std::function<void()> onClose, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    column->addWidget(plainLabel(title, OrganicFont::heading(26), Organic::text, true));
    if (subtitle)
        column->addWidget(plainLabel(*subtitle, OrganicFont::body(13), Organic::neutral700, true));
    row->addLayout(column, 1);
    m_close = new RoundIconButton(QStringLiteral("xmark"), Organic::neutral100, Organic::text, 36, Organic::shadowSm,
                                  QStringLiteral("关闭"));
    row->addWidget(m_close, 0, Qt::AlignTop);
    // One shared callable serves both the button and the Escape shortcut; an empty function makes
    // both do nothing.
    auto close = std::make_shared<std::function<void()>>(std::move(onClose));
    connect(m_close, &QAbstractButton::clicked, this, [close] {
        if (*close)
            (*close)();
    });
    auto *cancel = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape fires anywhere in this header's window while the header exists.
    cancel->setContext(Qt::WindowShortcut);
    connect(cancel, &QShortcut::activated, this, [close] {
        if (*close)
            (*close)();
    });
}

// ---------------------------------------------------------------------------------------------

AuthWrapLayout::AuthWrapLayout(int spacing, QWidget *parent) : QLayout(parent), m_gap(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

AuthWrapLayout::~AuthWrapLayout()
{
    // The layout owns its items and deletes each one it still holds.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

QSize AuthWrapLayout::measure(const QList<QSize> &sizes, int spacing, std::optional<int> width)
{
    // 64-bit sums keep long rows from overflowing; with no width given every item fits on one row.
    const qint64 available = width ? *width : std::numeric_limits<int>::max();
    qint64 x = 0, y = 0, rowHeight = 0, widest = 0;
    for (const QSize &size : sizes) {
        // The first item of a row is placed even when it is wider than the width. Example: widths
        // 50, 60, 40, gap 8, width 120: x goes 58, then 126 since 118 fits, then 40 overflows, so
        // it wraps with widest 118.
        if (x > 0 && x + size.width() > available) {
            y += rowHeight + spacing;
            widest = qMax(widest, x - spacing);
            x = 0;
            rowHeight = 0;
        }
        x += size.width() + spacing;
        rowHeight = qMax<qint64>(rowHeight, size.height());
    }
    if (sizes.isEmpty())
        return {0, 0};
    const qint64 used = qMax(widest, x - spacing);
    // The reported width is capped at the width given, so a single item wider than it still
    // reports that width; the height adds the last row.
    return {int(qMin(available, used)), int(y + rowHeight)};
}

QList<QRect> AuthWrapLayout::place(const QList<QSize> &sizes, int spacing, const QRect &rect)
{
    QList<QRect> frames;
    int x = rect.left(), y = rect.top(), rowHeight = 0;
    // QRect's right() is one short of the edge.
    const int rightEdge = rect.left() + rect.width();
    for (const QSize &size : sizes) {
        // Same rule as measure, with x counted from the rect's left: in a 120 wide rect the same
        // three items wrap at the same place.
        if (x > rect.left() && x + size.width() > rightEdge) {
            x = rect.left();
            y += rowHeight + spacing;
            rowHeight = 0;
        }
        frames.append(QRect(QPoint(x, y), size));
        x += size.width() + spacing;
        rowHeight = qMax(rowHeight, size.height());
    }
    return frames;
}

void AuthWrapLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int AuthWrapLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *AuthWrapLayout::itemAt(int index) const
{
    // value() returns null for an index out of range, which ends QLayout's walk over the items.
    return m_items.value(index);
}

QLayoutItem *AuthWrapLayout::takeAt(int index)
{
    // An index out of range takes nothing and returns null, which also ends the destructor's loop.
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations AuthWrapLayout::expandingDirections() const
{
    // The layout never asks for more space than its items' hints.
    return {};
}

bool AuthWrapLayout::hasHeightForWidth() const
{
    return true;
}

int AuthWrapLayout::heightForWidth(int width) const
{
    // The wrapped height for a given width, by the same rule setGeometry places with.
    return measure(itemSizes(), m_gap, width).height();
}

QSize AuthWrapLayout::sizeHint() const
{
    // With no width limit all items lie on one row: the widths plus gaps, and the tallest height.
    return measure(itemSizes(), m_gap, std::nullopt);
}

QSize AuthWrapLayout::minimumSize() const
{
    int widest = 0;
    for (const QSize &size : itemSizes())
        widest = qMax(widest, size.width());
    // The widest single item, the narrowest width at which each item still fits on a row of its
    // own; height 0, as heightForWidth supplies it.
    return {qMin(widest, sizeHint().width()), 0};
}

void AuthWrapLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QList<QRect> frames = place(itemSizes(), m_gap, rect);
    // frames and m_items share their order, since itemSizes walks m_items.
    for (int i = 0; i < m_items.size(); ++i)
        m_items[i]->setGeometry(frames[i]);
}

QList<QSize> AuthWrapLayout::itemSizes() const
{
    QList<QSize> sizes;
    for (auto *item : m_items)
        sizes.append(item->isEmpty() ? QSize(0, 0) : item->sizeHint());
    return sizes;
}

// ---------------------------------------------------------------------------------------------

AuthPillChoices::AuthPillChoices(const QStringList &options, const QString &selection, QWidget *parent)
    : QWidget(parent), m_options(options), m_selection(selection)
{
    auto *flow = new AuthWrapLayout(8, this);
    for (const QString &option : options) {
        auto *chip = new PillToggle(option, option == selection);
        flow->addWidget(chip);
        m_chips.append(chip);
        // Each chip captures its own option; a click updates all chips and then emits.
        connect(chip, &QAbstractButton::clicked, this, [this, option] {
            setSelection(option);
            Q_EMIT selectionChanged(option);
        });
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Lets parent layouts ask for the wrapped height at the width they give.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void AuthPillChoices::setSelection(const QString &selection)
{
    // Emits nothing; a string that is not an option turns every chip off. m_options and m_chips
    // share indices.
    m_selection = selection;
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setOn(m_options[i] == selection);
}

// ---------------------------------------------------------------------------------------------

namespace AuthLinks {

QUrl page(const QString &authority, const QString &path, const QString &fragment)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setAuthority(authority);
    // HTTPS is the default; a loopback host gets plain HTTP.
    if (APIConfig::isLoopbackHost(url.host()))
        url.setScheme(QStringLiteral("http"));
    url.setPath(path);
    // An empty fragment adds no '#'.
    if (!fragment.isEmpty())
        url.setFragment(fragment);
    return url;
}

const QUrl &plan()
{
    // Built on the first call and kept for the rest of the process, as are the links below.
    static const QUrl url = page(serviceAuthority(), QStringLiteral("/plan"));
    return url;
}

const QUrl &terms()
{
    static const QUrl url = page(serviceAuthority(), QStringLiteral("/terms"));
    return url;
}

const QUrl &privacy()
{
    static const QUrl url = page(serviceAuthority(), QStringLiteral("/privacy"));
    return url;
}

const QUrl &privacyMoodle()
{
    static const QUrl url = page(serviceAuthority(), QStringLiteral("/privacy"), QStringLiteral("moodle"));
    return url;
}

const QUrl &moodlePolicy()
{
    // Points at the Moodle host rather than the service.
    static const QUrl url = page(APIConfig::moodleHost(), QStringLiteral("/my/courses.php"));
    return url;
}

} // namespace AuthLinks

// ---------------------------------------------------------------------------------------------

AuthLinkButton::AuthLinkButton(const QString &title, const QUrl &url, qreal size, QWidget *parent)
    : QAbstractButton(parent), m_url(url), m_size(size), m_hover(new HoverState(this))
{
    setText(title);
    // The tooltip shows the full URL.
    setToolTip(url.toString());
    setCursor(Qt::PointingHandCursor);
    // Hover events are turned on for this button; HoverState supplies isHovering for colour and
    // underline.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The opener is read at click time, so one set after the button was made still applies.
        if (linkOpener())
            linkOpener()(m_url);
        else
            QDesktopServices::openUrl(m_url);
    });
}

void AuthLinkButton::setOpener(Opener opener)
{
    linkOpener() = std::move(opener);
}

QColor AuthLinkButton::textColor() const
{
    return isHovering() ? Organic::accent600 : Organic::accent700;
}

QFont AuthLinkButton::linkFont() const
{
    QFont font = OrganicFont::body(m_size, QFont::Bold);
    // Hover underlines the text and lightens its colour.
    font.setUnderline(isHovering());
    return font;
}

QSize AuthLinkButton::sizeHint() const
{
    const QFontMetrics metrics(linkFont());
    // The width is the text's advance plus 2 pixels; the height is one line of the link font.
    return {metrics.horizontalAdvance(text()) + 2, metrics.height()};
}

void AuthLinkButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(linkFont());
    painter.setPen(textColor());
    painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, text());
}

bool AuthLinkButton::isHovering() const
{
    return m_hover->isHovering();
}

/*
 * Builds the shared pieces of the sign-in side: a brand lockup, bare and card-shaped step columns,
 * a tinted notice, and a chip group with one selection. Every piece sets its own margins and
 * spacing. AuthPillChoices keeps its options and chips in two parallel lists, index for index. A
 * chip click sets the selection on every chip and then emits selectionChanged.
 */
#include "features/account/AuthComponents.h"

#include "design/HoverState.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicIcon.h"
#include "design/OrganicShadowCaster.h"
#include "design/OrganicSurface.h"
#include "design/PillToggle.h"
#include "design/PlainLabel.h"
#include "design/RoundIconButton.h"
#include "design/layout/WrapLayout.h"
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
    explicit BrandMark(qreal size)
        : m_size(size)
    {
        // Rounded up, so a size of 26.5 gets a 27-pixel square and the circle is not clipped.
        setFixedSize(qCeil(size), qCeil(size));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Organic::accent);
        // The disc fills the size-by-size square, and the letter is centred in the same square at
        // 48% of the size, so both scale with the mark.
        painter.drawEllipse(QRectF(0, 0, m_size, m_size));
        painter.setPen(Qt::white);
        painter.setFont(OrganicFont::fixedHeading(m_size * 0.48));
        painter.drawText(QRectF(0, 0, m_size, m_size), Qt::AlignCenter, QStringLiteral("O"));
    }

private:
    qreal m_size;
};

} // namespace

// ---------------------------------------------------------------------------------------------

AuthBrandLockup::AuthBrandLockup(qreal markSize, QWidget *parent)
    : QWidget(parent)
    , m_markSize(markSize)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(11);
    // The mark is created without a parent and becomes this widget's child through the layout.
    row->addWidget(new BrandMark(markSize), 0, Qt::AlignVCenter);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(plainLabel(QStringLiteral("Orvane"), OrganicFont::fixedHeading(21), Organic::accent700));
    names->addWidget(plainLabel(QStringLiteral("VRQA Academic Hub"), OrganicFont::fixedBody(11), Organic::neutral600));
    row->addLayout(names);
    // The stretch pushes the mark and the names to the left edge.
    row->addStretch();
    // Read as one element: the children say nothing on their own.
    setAccessibleName(QStringLiteral("Orvane · VRQA Academic Hub"));
    // Runs after every child exists, so the labels and the mark lose their own names and only the
    // lockup's name is exposed to accessibility tools.
    for (auto *child : findChildren<QWidget *>())
        child->setAccessibleName(QString());
}

// ---------------------------------------------------------------------------------------------

AuthColumn authStepPage()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The new widget has no parent until the caller adds it somewhere, and ownership goes with it.
    return {page, column};
}

AuthColumn authStepCard(int width)
{
    auto *card = new SurfaceWidget(Organic::neutral100, 32);
    card->setFixedWidth(width);
    // The shadow caster gets the same 32 radius as the card, so the shadow matches its rounded
    // corners.
    auto *shadow = new OrganicShadowCaster(card, 32);
    shadow->setShadows({Organic::shadowMd});
    auto *column = new QVBoxLayout(card);
    // 36 on every side is the card's inner margin; spacing 0 again leaves the gaps to each step.
    column->setContentsMargins(36, 36, 36, 36);
    column->setSpacing(0);
    return {card, column};
}

// ---------------------------------------------------------------------------------------------

AuthNotice::AuthNotice(const QString &symbol, const QString &text, QWidget *parent)
    : SurfaceWidget(Organic::sage200, 18, parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(13, 13, 13, 13);
    row->setSpacing(9);
    // AlignTop keeps the symbol beside the first line when the text wraps onto several.
    row->addWidget(symbolLabel(symbol, 14, Organic::sage700), 0, Qt::AlignTop);
    auto *label = plainLabel(text, OrganicFont::body(11.5), Organic::sage800, true);
    // Stretch 1 gives the text all the spare width, so it wraps there rather than widening the
    // row.
    row->addWidget(label, 1, Qt::AlignTop);
}

// ---------------------------------------------------------------------------------------------

AuthPillChoices::AuthPillChoices(const QStringList &options, const QString &selection, QWidget *parent)
    : QWidget(parent)
    , m_options(options)
    , m_selection(selection)
{
    auto *flow = new WrapLayout(8, this);
    for (const QString &option : options) {
        // A chip starts on only if its option equals the initial selection, so a selection that
        // matches no option leaves every chip off.
        auto *chip = new PillToggle(option, option == selection);
        flow->addWidget(chip);
        m_chips.append(chip);
        // option is captured by value, so each lambda keeps its own string. Clicking the chip that
        // is already on still emits.
        connect(chip, &QAbstractButton::clicked, this, [this, option] {
            // The selection is set before the signal, so a listener calling selection() already
            // sees the new value.
            setSelection(option);
            Q_EMIT selectionChanged(option);
        });
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height-for-width lets the wrapping rows, whose count depends on the width, set the height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void AuthPillChoices::setSelection(const QString &selection)
{
    m_selection = selection;
    // Walks m_options and m_chips together. Both were filled in one loop, so index i holds the
    // same option in each.
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setOn(m_options[i] == selection);
}

// ---------------------------------------------------------------------------------------------

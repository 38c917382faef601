/*
 * Builds a header row: a stretching column of kicker, title and subtitle, and after it an optional
 * trailing widget, both aligned to the bottom. The constructor makes all three labels up front and
 * then runs the setters, so a missing kicker or subtitle is a hidden label that a later setter can
 * show.
 */
#include "design/ScreenHeader.h"

#include "design/Discard.h"
#include "design/Eyebrow.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Unlike the shared plainLabel, this one starts without text and always wraps.
QLabel *plainLabel(const QFont &font, const QColor &color)
{
    auto *label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

ScreenHeader::ScreenHeader(const QString &title, const std::optional<QString> &kicker,
                           const std::optional<QString> &subtitle, QWidget *trailing, QWidget *parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
    , m_kicker(new Eyebrow(QString(), Organic::accent700))
    , m_title(plainLabel(OrganicFont::heading(TextSize::screenTitle), Organic::text))
    , m_subtitle(plainLabel(OrganicFont::body(14.5, QFont::Normal), Organic::neutral700))
{
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(Space::xl);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::s);
    column->addWidget(m_kicker);
    column->addWidget(m_title);
    column->addWidget(m_subtitle);
    // Stretch 1 gives the column all spare width, so the trailing widget keeps its own size.
    m_row->addLayout(column, 1);
    m_row->setAlignment(column, Qt::AlignBottom);

    setTitle(title);
    setKicker(kicker);
    setSubtitle(subtitle);
    setTrailing(trailing);
}

void ScreenHeader::setTitle(const QString &title)
{
    m_title->setText(title);
}

void ScreenHeader::setKicker(const std::optional<QString> &kicker)
{
    m_kicker->setText(kicker.value_or(QString()));
    // Only an absent kicker hides the label; an empty string still shows it.
    m_kicker->setVisible(kicker.has_value());
}

void ScreenHeader::setSubtitle(const std::optional<QString> &subtitle)
{
    m_subtitle->setText(subtitle.value_or(QString()));
    m_subtitle->setVisible(subtitle.has_value());
}

void ScreenHeader::setTrailing(QWidget *trailing)
{
    discardWidget(m_trailing);
    m_trailing = trailing;
    // The new trailing widget is added after the column, so it sits at the right; null leaves the
    // column alone in the row.
    if (trailing)
        m_row->addWidget(trailing, 0, Qt::AlignBottom);
}

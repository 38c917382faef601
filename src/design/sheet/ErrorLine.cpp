/*
 * Builds a row of a symbol beside a label, both in the accent colour; setText keeps the label and
 * the accessible name in step.
 */
#include "design/sheet/ErrorLine.h"

#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/PlainLabel.h"

#include <QHBoxLayout>
#include <QLabel>

ErrorLine::ErrorLine(const QString &text, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(7);
    // Top alignment keeps the symbol level with the first line when the text runs to several.
    row->addWidget(symbolLabel(QStringLiteral("exclamationmark.circle.fill"), 13, Organic::accent700), 0, Qt::AlignTop);
    m_label = plainLabel(QString(), OrganicFont::body(12.5, QFont::DemiBold), Organic::accent700, true);
    row->addWidget(m_label, 1, Qt::AlignTop);
    setText(text);
}

QString ErrorLine::text() const
{
    return m_label->text();
}

void ErrorLine::setText(const QString &text)
{
    m_label->setText(text);
    // The accessible name is the text behind a fixed prefix, updated on every change so it never
    // lags the label.
    setAccessibleName(QStringLiteral("错误：") + text);
}

#pragma once

#include "design/PillButton.h"
#include "design/Tag.h"
#include "design/text/ClampedText.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QTest>
#include <QWidget>

// Where a text widget draws the baseline of its first line, in `root`'s coordinates, by how
// each draws: a clamped text from its top, a label centred in its contents, a tag or a pill
// button centred in its padding (as QPainter centres one line). Rows that put texts "on the
// first baseline" are checked with it.
inline qreal drawnBaseline(const QWidget *widget, const QWidget *root)
{
    const qreal top = widget->mapTo(root, QPoint()).y();
    const auto centred = [](const QFont &font, qreal boxTop, qreal boxHeight) {
        const QFontMetricsF metrics(font);
        return boxTop + (boxHeight - metrics.height()) / 2 + metrics.ascent();
    };
    if (const auto *text = qobject_cast<const ClampedText *>(widget))
        return top + QFontMetricsF(text->font()).ascent();
    if (const auto *tag = qobject_cast<const Tag *>(widget)) {
        const QMargins pad = tag->padding();
        return top + centred(tag->textFont(), pad.top(), tag->height() - pad.top() - pad.bottom());
    }
    if (const auto *button = qobject_cast<const PillButton *>(widget)) {
        const QRectF capsule = button->capsuleRect();
        const QMargins pad = button->padding();
        return top +
               centred(button->titleFont(), capsule.top() + pad.top(), capsule.height() - pad.top() - pad.bottom());
    }
    const auto *label = qobject_cast<const QLabel *>(widget);
    const QRect box = label->contentsRect();
    return top + centred(label->font(), box.top(), box.height());
}

// The two texts sit on one baseline (to a point, for rounding).
#define COMPARE_BASELINES(a, b, root)                                                                                  \
    do {                                                                                                               \
        const qreal first_ = drawnBaseline((a), (root));                                                               \
        const qreal second_ = drawnBaseline((b), (root));                                                              \
        QVERIFY2(std::abs(first_ - second_) <= 1.0,                                                                    \
                 qPrintable(QStringLiteral("baselines %1 and %2").arg(first_).arg(second_)));                          \
    } while (false)

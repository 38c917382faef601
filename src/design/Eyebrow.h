#pragma once

#include <QColor>
#include <QLabel>

// The small upper-case caption above a title or a field. The text is shown as plain text: it may
// come from the service.
class Eyebrow : public QLabel
{
    Q_OBJECT

public:
    Eyebrow(const QString &text, const QColor &color, QWidget *parent = nullptr);

    // Replaces the caption; hides QLabel::setText so the caption is always upper-cased.
    void setText(const QString &text);
    // The caption as given, before upper-casing.
    QString caption() const { return m_caption; }
    void setColor(const QColor &color);

    // Plain character upper-casing: Latin letters become capitals, Chinese is unchanged.
    static QString displayText(const QString &caption);

private:
    QString m_caption;
};

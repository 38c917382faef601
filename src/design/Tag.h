#pragma once

#include <QWidget>

// A small non-interactive label chip. The kicker variant is smaller, spaced and upper-cased.
class Tag : public QWidget
{
    Q_OBJECT

public:
    enum class Tone { Accent, Sage, Neutral, Outline, Danger };
    Q_ENUM(Tone)

    Tag(const QString &text, Tone tone = Tone::Accent, bool kicker = false, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    Tone tone() const { return m_tone; }
    void setTone(Tone tone);
    bool isKicker() const { return m_kicker; }

    // What the chip shows: the text, upper-cased for a kicker.
    QString displayText() const;
    QFont textFont() const;
    QMargins padding() const;
    static QColor textColor(Tone tone);
    static QColor background(Tone tone);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    Tone m_tone;
    bool m_kicker;
};

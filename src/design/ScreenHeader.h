#pragma once

#include <QWidget>

#include <optional>

class Eyebrow;
class QLabel;
class QHBoxLayout;

// The header a feature screen starts with: an optional kicker, the title and an optional subtitle
// on the left, the screen's own controls at the right, their bottoms lined up.
class ScreenHeader : public QWidget
{
    Q_OBJECT

public:
    ScreenHeader(const QString &title, const std::optional<QString> &kicker, const std::optional<QString> &subtitle,
                 QWidget *trailing, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setKicker(const std::optional<QString> &kicker);
    void setSubtitle(const std::optional<QString> &subtitle);
    // Takes ownership of `trailing`, replacing (and deleting) the one before; null leaves none.
    void setTrailing(QWidget *trailing);

    QLabel *titleLabel() const { return m_title; }
    Eyebrow *kickerLabel() const { return m_kicker; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    QWidget *trailing() const { return m_trailing; }

private:
    QHBoxLayout *m_row;
    Eyebrow *m_kicker;
    QLabel *m_title;
    QLabel *m_subtitle;
    QWidget *m_trailing = nullptr;
};

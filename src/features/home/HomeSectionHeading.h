#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>

class HoverState;
class QLabel;

// The title line above a home section, with a link at its right edge when it has both a text and
// an action for one.
class HomeSectionHeading : public QWidget
{
    Q_OBJECT

public:
    HomeSectionHeading(const QString &title, qreal size, const std::optional<QString> &action = std::nullopt,
                       std::function<void()> onAction = {}, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    // Null when the heading has no link.
    QAbstractButton *link() const { return m_link; }

private:
    QLabel *m_title;
    QAbstractButton *m_link = nullptr;
};

// The heading's link: bold accent text, a shade lighter under the pointer, no chrome.
class HomeLinkButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit HomeLinkButton(const QString &text, QWidget *parent = nullptr);

    bool isHovering() const;
    QColor textColor() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    HoverState *m_hover;
};

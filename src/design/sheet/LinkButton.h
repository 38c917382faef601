#pragma once

#include <QAbstractButton>
#include <QUrl>

#include <functional>

class HoverState;

// A text link that opens its address in the default browser; nothing else changes.
class LinkButton : public QAbstractButton
{
    Q_OBJECT

public:
    using Opener = std::function<void(const QUrl &)>;

    LinkButton(const QString &title, const QUrl &url, qreal size, QWidget *parent = nullptr);
    QUrl url() const { return m_url; }
    bool isHovering() const;
    QColor textColor() const;

    // Tests put their own opener in place of the system's; an empty one restores it.
    static void setOpener(Opener opener);
    // Opens `url` in the default browser, as a click on a link does; the outcome is not looked at.
    static void open(const QUrl &url);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont linkFont() const;

    QUrl m_url;
    qreal m_size;
    HoverState *m_hover;
};

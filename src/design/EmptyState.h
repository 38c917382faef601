#pragma once

#include <QWidget>

class QLabel;

// What a screen shows when there is nothing to show: the caller's title and, unless it is empty,
// an explanatory line.
class EmptyState : public QWidget
{
    Q_OBJECT

public:
    EmptyState(const QString &title, const QString &detail, QWidget *parent = nullptr);

    // The empty state on show in `shown` (the widget itself or one of its direct children), now
    // saying `title` and `detail`; null when it shows none and the caller builds one. A screen
    // drawn again while it stays empty keeps its box this way: a press under way on a button of
    // the box must still find its button.
    static EmptyState *kept(QWidget *shown, const QString &title, const QString &detail);

    void setTitle(const QString &title);
    void setDetail(const QString &detail);
    QLabel *titleLabel() const { return m_title; }
    QLabel *detailLabel() const { return m_detail; }

private:
    QLabel *m_title;
    QLabel *m_detail;
};

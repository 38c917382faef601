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

    void setTitle(const QString &title);
    void setDetail(const QString &detail);
    QLabel *titleLabel() const { return m_title; }
    QLabel *detailLabel() const { return m_detail; }

private:
    QLabel *m_title;
    QLabel *m_detail;
};

#pragma once

#include <QWidget>

class QLabel;

// An error line with an icon. The text is shown as plain text.
class ErrorLine : public QWidget
{
    Q_OBJECT

public:
    explicit ErrorLine(const QString &text = {}, QWidget *parent = nullptr);
    QString text() const;
    void setText(const QString &text);

private:
    QLabel *m_label;
};

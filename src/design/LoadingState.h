#pragma once

#include <QWidget>

class ActivitySpinner;
class QLabel;

// What a screen shows while its first load runs: a spinner and the caller's label, centred.
class LoadingState : public QWidget
{
    Q_OBJECT

public:
    explicit LoadingState(const QString &label, QWidget *parent = nullptr);

    void setLabel(const QString &label);
    QLabel *label() const { return m_label; }
    ActivitySpinner *spinner() const { return m_spinner; }

private:
    ActivitySpinner *m_spinner;
    QLabel *m_label;
};

#pragma once

#include <QAbstractButton>

class QLabel;

// One way of generating a lesson, offered as a selectable card: its symbol on a tile, a check
// mark, its title and a line of detail. Clicking it asks its owner to choose it; the card itself
// only shows whether it is the chosen one.
class CourseAgentModeCard : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr qreal radius = 26;

    CourseAgentModeCard(const QString &value, const QString &title, const QString &detail, const QString &symbol,
                        QWidget *parent = nullptr);

    const QString &value() const { return m_value; }
    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }
    // The check mark's symbol: "checkmark.circle.fill" when selected, "circle" otherwise.
    const QString &checkSymbol() const { return m_checkSymbol; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    // The owner decides what is selected; a click alone changes nothing here.
    void nextCheckState() override {}

private:
    QString m_value;
    QString m_checkSymbol;
    QLabel *m_check;
};

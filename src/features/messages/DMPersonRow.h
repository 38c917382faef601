#pragma once

#include "design/FocusRingButton.h"
#include "model/CommunityRecords.h"

class HoverState;

// One person of the new-message sheet's picker: avatar, name and programme line, and on the
// trailing side a check when chosen, else "已关注" for someone the viewer follows.
class DMPersonRow : public FocusRingButton
{
    Q_OBJECT

public:
    static constexpr qreal cornerRadius = 20;

    DMPersonRow(const CommunityPerson &person, bool selected, QWidget *parent = nullptr);

    const CommunityPerson &person() const { return m_person; }
    QColor fill() const;

    // "药学 · 大三": each part only when given and not empty; empty without either.
    static QString programmeLine(const CommunityPerson &person);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    CommunityPerson m_person;
    bool m_selected;
    HoverState *m_hover;
};

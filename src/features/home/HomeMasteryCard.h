#pragma once

#include "design/CardButton.h"
#include "design/SubjectTone.h"
#include "model/CourseRecords.h"

class ClampedText;
class OrganicProgressBar;
class QLabel;

// One course of the mastery grid: its name, its mastery percent and a bar in the course's
// colour. A click opens the course. A reload brings the same course (by id) up to date in place,
// so the pointer's hover and a press under way stay with it.
class HomeMasteryCard : public CardButton
{
    Q_OBJECT

public:
    HomeMasteryCard(const Course &course, qint64 mastery, const SubjectTone &tone, QWidget *parent = nullptr);
    // The same course as a later load tells it.
    void setData(const Course &course, qint64 mastery, const SubjectTone &tone);

    // The mastery clamped to 0 … 100, as shown and announced.
    qint64 percent() const { return m_percent; }
    QLabel *percentLabel() const { return m_percentLabel; }
    ClampedText *nameText() const { return m_name; }
    OrganicProgressBar *bar() const { return m_bar; }

private:
    qint64 m_percent = 0;
    ClampedText *m_name;
    QLabel *m_percentLabel;
    OrganicProgressBar *m_bar;
};

#pragma once

#include "design/CardButton.h"
#include "design/SubjectTone.h"
#include "design/Tag.h"
#include "model/CourseRecords.h"

#include <functional>
#include <utility>

class ClampedText;
class QLabel;

// One course of the course list: a coloured hero with the code, the progress and a badge, then
// the name, the lesson count and the Moodle sync tag. A click runs the action.
class CourseGridCard : public CardButton
{
    Q_OBJECT

public:
    static constexpr int heroHeight = 132;
    static constexpr qreal cornerRadius = 32;

    CourseGridCard(const Course &course, const SubjectTone &tone, std::function<void()> action,
                   QWidget *parent = nullptr);

    const Course &course() const { return m_course; }
    const SubjectTone &tone() const { return m_tone; }
    // The same course, reloaded: the card shows it in place and keeps its hover and focus.
    void setCourse(const Course &course, const SubjectTone &tone);

    // The badge of the hero: new courseware first, then done or under way.
    static QString badgeText(const Course &course);
    // The term (when present) and the lesson count, joined by " · ".
    static QString metaLine(const Course &course);
    // The Moodle sync tag's text and tone.
    static std::pair<QString, Tag::Tone> sync(const Course &course);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void describe();

    Course m_course;
    SubjectTone m_tone;
    ClampedText *m_name;
    QLabel *m_meta;
    Tag *m_sync;
};

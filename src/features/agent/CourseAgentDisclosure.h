#pragma once

#include <QString>
#include <QWidget>

class QAbstractButton;
class QLabel;

// A folded group of the draft preview: a title line with a disclosure chevron, and its content
// below once the student unfolds it with a click. It starts folded. Only the flag is kept, so a
// refreshed draft can hand it to the group that takes this one's place.
class CourseAgentDisclosure : public QWidget
{
    Q_OBJECT

public:
    // `content` becomes the group's child.
    CourseAgentDisclosure(const QString &title, QWidget *content, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    QAbstractButton *header() const { return m_header; }
    QWidget *content() const { return m_content; }
    bool isUnfolded() const { return m_unfolded; }
    void setUnfolded(bool unfolded);
    void toggle() { setUnfolded(!m_unfolded); }

private:
    QString m_title;
    QAbstractButton *m_header;
    QLabel *m_chevron;
    QWidget *m_content;
    bool m_unfolded = false;
};

#pragma once

#include "model/LessonRecords.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class SelectableText;
class LessonStore;
class PillButton;
class ShellStore;
class QLabel;
class QVBoxLayout;
class RoundIconButton;
class Tag;

// A loaded lesson as one long article, top to bottom: the header row (reading time, knowledge
// points, source, the live progress and, narrow, the assistant toggle), the title, the
// introduction, "＋ 加入科目笔记", the sections, the key concept, the quiz and the footer. It is
// built once per lesson; a change of the store (progress, outline, quiz state) refreshes it in
// place, so the student's selection survives it.
//
// Where others build on it: addSections() fills block 5 (one entry per content section) and
// addQuiz() block 7 (the quiz section); each adds its widgets to `layout` at the place it is
// called from. Both may keep what they build as members and refresh it from refresh().
// What the article asks of the screen it is read in: the screen builds the article, so the
// article knows the screen only through this.
struct LessonReader
{
    LessonStore &store;
    ShellStore &shell;
    // The text last selected in the article, and where every selectable text reports a new one.
    std::function<QString()> selection;
    std::function<void(const QString &)> select;
    std::function<bool()> panelOverlayVisible;
    std::function<void()> togglePanelOverlay;
    // The previous / next row that ends the article.
    std::function<QWidget *(const Lesson &)> footer;
};

class LessonArticle : public QWidget
{
    Q_OBJECT

public:
    LessonArticle(const Lesson &lesson, LessonReader reader, QWidget *parent = nullptr);

    const Lesson &lesson() const { return m_lesson; }

    // The store changed: the progress figure and the footer follow.
    void refresh();
    // Shows the assistant toggle in the narrow layout only.
    void setNarrow(bool narrow);
    // The screen's layout changed: the toggle follows whether the assistant's overlay shows.
    void updateToggle();

    // Sends the current selection, trimmed, or else `fallback` as it is, to the notebook of the
    // course `courseId`. The selection stays as it is. Every add-to-notebook button calls it.
    void addSelectionOrText(const QString &fallback, const QString &courseId);
    // A selectable text that reports into the reader's selection.
    SelectableText *selectableProse(const QString &text, qreal size);

    // "PDF", "PPT" or "PPTX" from a file name's last extension, else "课件".
    static QString sourceKind(const QString &name);
    // The knowledge points the header counts: the list when there is one (also empty), else
    // the quiz items.
    static qint64 knowledgePointCount(const Lesson &lesson);

    QLabel *progressLabel() const { return m_progress; }
    RoundIconButton *assistantToggle() const { return m_toggle; }
    PillButton *notebookButton() const { return m_notebookButton; }
    // The summary's text, or null when the lesson shows none.
    SelectableText *summaryText() const { return m_summary; }

private:
    void addHeader(QVBoxLayout *layout);
    void addTitle(QVBoxLayout *layout);
    void addIntroduction(QVBoxLayout *layout);
    void addNotebookButton(QVBoxLayout *layout);
    // Block 5: the section list.
    void addSections(QVBoxLayout *layout);
    void addKeyConcept(QVBoxLayout *layout);
    // Block 7: the quiz section, only for a lesson with quiz items.
    void addQuiz(QVBoxLayout *layout);
    void addFooter(QVBoxLayout *layout);

    Lesson m_lesson;
    LessonReader m_reader;
    QLabel *m_progress = nullptr;
    RoundIconButton *m_toggle = nullptr;
    PillButton *m_notebookButton = nullptr;
    SelectableText *m_summary = nullptr;
    QVBoxLayout *m_footerSlot = nullptr;
    std::optional<std::vector<QString>> m_footerOutline; // the lesson ids the footer was built from
    bool m_narrow = false;
};

#pragma once

#include "app/AppDestination.h"
#include "design/Tag.h"
#include "model/CourseRecords.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class CourseDetailStore;
class KeyedColumn;
class LoadableBody;
class SleepClock;
class QLabel;
class QVBoxLayout;
class ScreenScroll;
class ShellStore;

// The page of one course: a back button, then the hero across the width and, below it, the lesson
// catalogue beside the rail. While the page is shown it loads the course (unless its store holds
// it already) and then follows the lesson generation until the monitor stops. The monitor's polls
// change the page only where what they bring differs, so a poll that changes nothing leaves the
// student's hover, focus and selected text (in the description, say) where they were.
class CourseDetailView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maxWidth = 1120;
    static constexpr int railWidth = 320;

    CourseDetailView(const QString &courseId, ShellStore &shell, QWidget *parent = nullptr);
    // `clock` must outlive the page.
    CourseDetailView(const QString &courseId, ShellStore &shell, SleepClock &clock, QWidget *parent = nullptr);
    ~CourseDetailView() override;

    const QString &courseId() const { return m_courseId; }
    CourseDetailStore &store() const { return *m_store; }
    // The page body below the top bar: the page stays while the course does, and its parts are
    // updated in place.
    LoadableBody *body() const { return m_body; }
    QWidget *backButton() const { return m_back; }
    bool isTaskRunning() const { return m_taskRunning; }

    static QString generationTitle(const CourseGenerationStatus &status);
    static QString syncText(const Course &course);
    static Tag::Tone syncTone(const Course &course);
    static std::optional<Lesson> nextLesson(const Course &course);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct RailCard;

    QCoro::Task<void> runTask(qint64 serial);
    void render();
    QWidget *buildPage();
    void renderPage(const Course &course);
    QWidget *hero(const Course &course);
    QWidget *catalogue();
    void renderCatalogue(const Course &course);
    void renderRail(const Course &course);
    QWidget *railCard(const RailCard &card);
    QWidget *generationCard(const CourseGenerationStatus &status);
    void push(const DetailRoute &route);
    void openWorkspace();

    QString m_courseId;
    ShellStore &m_shell;
    CourseDetailStore *m_store;
    QWidget *m_back;
    LoadableBody *m_body;
    // The parts of the page; the body deletes them with it when it shows another phase, and
    // buildPage makes them anew when the page comes back.
    QWidget *m_heroSlot = nullptr;
    std::optional<Course> m_heroShown;
    QLabel *m_doneCount = nullptr;
    QWidget *m_lessonList = nullptr;
    KeyedColumn *m_lessons = nullptr;
    QWidget *m_emptyCatalogue = nullptr;
    KeyedColumn *m_rail = nullptr;
    qint64 m_taskSerial = 0;
    bool m_taskRunning = false;
};

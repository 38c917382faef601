#pragma once

#include "app/AppDestination.h"
#include "design/Tag.h"
#include "model/CourseRecords.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class CourseDetailStore;
class LoadableBody;
class SleepClock;
class ScreenScroll;
class ShellStore;
class QVBoxLayout;

// The page of one course: a back button, then the hero across the width and, below it, the lesson
// catalogue beside the rail. While the page is shown it loads the course (unless its store holds
// it already) and then follows the lesson generation until the monitor stops.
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
    // The page body below the top bar.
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
    QCoro::Task<void> runTask(qint64 serial);
    void render();
    void fillBody(QVBoxLayout *body, const Course &course);
    QWidget *hero(const Course &course);
    QWidget *catalogue(const Course &course);
    QWidget *rail(const Course &course);
    QWidget *generationCard(const CourseGenerationStatus &status);
    void push(const DetailRoute &route);
    void openWorkspace();

    QString m_courseId;
    ShellStore &m_shell;
    CourseDetailStore *m_store;
    QWidget *m_back;
    LoadableBody *m_body;
    qint64 m_taskSerial = 0;
    bool m_taskRunning = false;
};

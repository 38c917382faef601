#pragma once

#include "model/LessonRecords.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class Eyebrow;
class KeyedColumn;
class LessonArticle;
class QLabel;
class SpacedText;
class LessonStore;
class QHBoxLayout;
class QScrollArea;
class QShortcut;
class QVBoxLayout;
class Session;
class ShellStore;

// The lesson reader: the outline rail (262) on the left, the article (at most 660 wide) in the
// middle and the assistant panel column (348) on the right. Below `narrowThreshold` of its own
// width the panel column goes and the panel becomes an overlay along the trailing edge that
// the article's sparkles button (or Ctrl+Shift+I) opens and closes. The reader owns its store;
// the shell hands it another lesson id when the top route moves to another lesson, and the
// same store then keeps the course's outline.
//
// Where others build on it:
// - The assistant panel: `setPanelFactory` gives the reader what builds a panel. The column
//   and the overlay each build one when they come into view (with `panelContext(showsClose)`)
//   and delete it when they leave; without a factory both stay empty. The containers are
//   `panelColumn()` and `panelOverlay()`; see fillPanelColumn() / fillPanelOverlay().
// - The article's sections and quiz: LessonArticle::addSections() and LessonArticle::addQuiz().
class LessonView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int railWidth = 262;
    static constexpr int articleMaxWidth = 660;
    static constexpr int panelWidth = 348;
    static constexpr int defaultNarrowThreshold = 1021;
    static constexpr int overlayAnimationMs = 220;

    // What an assistant panel is built with.
    struct PanelContext
    {
        QString lessonId;
        std::optional<QString> courseId;
        std::optional<QString> courseName;
        // Set on the overlay's panel only: closes the overlay.
        std::function<void()> onClose;
    };
    using PanelFactory = std::function<QWidget *(const PanelContext &context, QWidget *parent)>;

    LessonView(const QString &lessonId, Session &session, ShellStore &shell,
               int narrowThreshold = defaultNarrowThreshold, QWidget *parent = nullptr);
    ~LessonView() override;

    QString lessonId() const { return m_lessonId; }
    LessonStore *store() const { return m_store; }
    Session &session() const { return m_session; }
    ShellStore &shell() const { return m_shell; }
    int narrowThreshold() const { return m_narrowThreshold; }

    // Narrow below the threshold, decided from the current width on every resize.
    bool isNarrow() const { return m_narrow; }
    bool panelOverlayVisible() const { return m_panelOverlayVisible; }
    void setPanelOverlayVisible(bool visible);
    void togglePanelOverlay() { setPanelOverlayVisible(!m_panelOverlayVisible); }

    // The text last selected in the article; every selectable text of the article reports here.
    const QString &selection() const { return m_selection; }
    void setSelection(const QString &text) { m_selection = text; }

    // Shows another lesson by replacing the top route (appending it on an empty path).
    void navigate(const QString &lessonId);
    // The shell's route moved to another lesson: show it with the same store.
    void showLesson(const QString &lessonId);
    // "返回课程": the course page alone on the path, or the course list without a course.
    void backToCourse();
    // The retry of a failed load.
    void retry();

    void setPanelFactory(PanelFactory factory);
    PanelContext panelContext(bool showsClose) const;

    // The previous / next row that ends the article.
    QWidget *footer(const Lesson &lesson);

    QWidget *rail() const { return m_railContent; }
    QScrollArea *articleScroll() const { return m_articleScroll; }
    // The article on show, or null while the lesson loads or after it failed.
    LessonArticle *article() const { return m_article; }
    QWidget *panelColumn() const { return m_panelColumn; }
    QWidget *panelOverlay() const { return m_panelOverlay; }

Q_SIGNALS:
    // The layout or the overlay flag changed.
    void layoutChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QCoro::Task<void> runLoad(qint64 serial);
    void render();
    void buildRail();
    void renderRail();
    void renderArticle();
    void applyLayout();
    void placeOverlay();
    // The panel containers' contents: built when the container comes into view, deleted when it
    // leaves. Kept apart so the assistant panel's code changes nothing else here.
    void fillPanelColumn();
    void fillPanelOverlay();
    static void emptyContainer(QWidget *container);

    QString m_lessonId;
    Session &m_session;
    ShellStore &m_shell;
    int m_narrowThreshold;
    LessonStore *m_store;
    QString m_selection;
    bool m_panelOverlayVisible = false;
    bool m_narrow = false;
    bool m_taskRunning = false;
    qint64 m_taskSerial = 0;
    PanelFactory m_panelFactory;

    QWidget *m_railContent = nullptr;
    QVBoxLayout *m_railLayout = nullptr;
    Eyebrow *m_railCode = nullptr;
    SpacedText *m_railTitle = nullptr;
    KeyedColumn *m_outline = nullptr;
    QLabel *m_outlineNote = nullptr;
    QScrollArea *m_articleScroll = nullptr;
    QVBoxLayout *m_articleLayout = nullptr;
    QWidget *m_articleBody = nullptr;
    LessonArticle *m_article = nullptr;
    QWidget *m_panelDivider = nullptr;
    QWidget *m_panelColumn = nullptr;
    QWidget *m_panelOverlay = nullptr;
    QWidget *m_overlayShadow = nullptr;
    QShortcut *m_overlayShortcut = nullptr;
};

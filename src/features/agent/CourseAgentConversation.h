#pragma once

#include "app/SleepClock.h"
#include "design/Tag.h"
#include "model/AgentRecords.h"
#include "model/CourseRecords.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class ClampedText;
class CourseAgentApprovalCard;
class CourseAgentArtifacts;
class CourseAgentComposer;
class CourseAgentModeCard;
class CourseAgentPublishedCard;
class CourseAgentRetryCard;
class CourseAgentRunRecord;
class CourseAgentStore;
class CourseAgentThreadContent;
class Eyebrow;
class PillButton;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class ShellStore;

// The workspace's pane for one courseware: it loads the courseware with its agent thread while
// it is shown, keeps the latest job's event stream running, shows failures as toasts, tells its
// owner when the job's state changes and keeps the newest content in view. Without a thread (and
// without a published lesson) it offers the generation setup.
//
// The pane owns its store for its whole life; a pane is made for one courseware only, so another
// courseware gets another pane with a fresh store, mode and prompt.
class CourseAgentConversation : public QWidget
{
    Q_OBJECT

public:
    enum class View { Loading, Workspace, Error };
    enum class Main { Setup, PublishedCard, Conversation };

    // What the pane shows of a loaded courseware, by its thread and the latest job's state.
    struct Sections
    {
        Main main = Main::Setup;
        bool runRecord = false;
        bool artifacts = false;
        bool approvalCard = false;
        bool retryCard = false;
        bool publishedCard = false;
        bool stop = false;
        friend bool operator==(const Sections &, const Sections &) = default;
    };

    static constexpr int columnWidth = 780;
    static constexpr int scrollDurationMs = 280;
    static inline const QString setupTitle = QStringLiteral("这节课程应该怎样教？");

    // `onChanged` is told after every change of the latest job's state.
    CourseAgentConversation(const QString &logicalId, const std::optional<QString> &courseName,
                            std::function<void()> onChanged, ShellStore &shell,
                            SleepClock &clock = SleepClock::monotonic(), QWidget *parent = nullptr);
    ~CourseAgentConversation() override;

    const QString &logicalId() const { return m_logicalId; }
    CourseAgentStore &store() const { return *m_store; }
    const std::optional<QString> &courseName() const { return m_courseName; }
    // The course's name arrives with the workspace's rail, after the pane may be on screen.
    void setCourseName(const std::optional<QString> &courseName);

    const QString &mode() const { return m_mode; }
    void setMode(const QString &mode);
    const QString &prompt() const { return m_prompt; }

    View view() const;
    // What the stream task runs for: the job id (or "none") and the store's stream epoch.
    QString streamKey() const;
    // How many times the pane has scrolled to its end since it was made.
    int scrollRequests() const { return m_scrollRequests; }
    // Null while the workspace is not built.
    PillButton *stopButton() const { return m_stop; }
    PillButton *startButton() const { return m_start; }
    CourseAgentModeCard *modeCard(const QString &value) const;
    QScrollArea *scrollArea() const { return m_scroll; }
    // Null while their place is not built.
    CourseAgentApprovalCard *approvalCard() const { return m_approvalCard; }
    CourseAgentRetryCard *retryCard() const { return m_retryCard; }
    CourseAgentComposer *composer() const { return m_composer; }
    // A named part of the conversation ("agentRunRecord", "agentRetryCard", ...); null while the
    // conversation is not shown.
    QWidget *section(const QString &name) const;

    static Sections sectionsFor(const std::optional<AgentThread> &thread, const LogicalCourseware &courseware);
    // The start button's title for a mode: "开始对话" for "guided", the standard one for any other.
    static QString startTitle(const QString &mode);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void storeChanged();
    void observe();
    void syncStream();
    std::optional<std::size_t> messageCount() const;
    void render();
    void buildWorkspace();
    void renderWorkspace(const LogicalCourseware &courseware);
    QWidget *sourceHeader(const LogicalCourseware &courseware);
    QWidget *setup();
    QWidget *conversation();
    QWidget *emptySlot(const char *name);
    void renderThread(const LogicalCourseware &courseware);
    void renderSetup();
    void scrollToEnd();
    void startThread();
    void retryLoad();
    void stop();

    QString m_logicalId;
    std::optional<QString> m_courseName;
    std::function<void()> m_onChanged;
    ShellStore &m_shell;
    QString m_prompt;
    QString m_mode = QStringLiteral("guided");

    // The values the observers last saw.
    std::optional<QString> m_seenError;
    std::optional<QString> m_seenJobState;
    std::optional<int> m_seenEvents;
    std::optional<std::optional<std::size_t>> m_seenMessages;
    // The key the running stream task was started for; none while the pane is hidden.
    std::optional<QString> m_streamKey;
    bool m_shown = false;
    bool m_loadStarted = false;
    int m_scrollRequests = 0;

    QStackedWidget *m_views;
    QWidget *m_loading;
    QWidget *m_error = nullptr;
    QWidget *m_workspace = nullptr;
    QScrollArea *m_scroll = nullptr;
    Eyebrow *m_courseLabel = nullptr;
    ClampedText *m_titleLabel = nullptr;
    QHBoxLayout *m_topbar = nullptr;
    Tag *m_status = nullptr;
    Tag::Tone m_statusTone = Tag::Tone::Neutral;
    PillButton *m_stop = nullptr;
    QVBoxLayout *m_headerSlot = nullptr;
    QWidget *m_header = nullptr;
    std::optional<LogicalCourseware> m_headerOf;
    QVBoxLayout *m_mainSlot = nullptr;
    QWidget *m_main = nullptr;
    std::optional<Main> m_mainKind;
    PillButton *m_start = nullptr;
    std::vector<CourseAgentModeCard *> m_modeCards;
    std::map<QString, QWidget *> m_slots;
    QWidget *m_bottomBar = nullptr;
    QWidget *m_composerSlot = nullptr;
    CourseAgentThreadContent *m_threadContent = nullptr;
    CourseAgentRunRecord *m_runRecord = nullptr;
    // The conversation's card, or the whole main section's when there is no thread.
    CourseAgentPublishedCard *m_publishedCard = nullptr;
    CourseAgentArtifacts *m_artifacts = nullptr;
    CourseAgentApprovalCard *m_approvalCard = nullptr;
    CourseAgentRetryCard *m_retryCard = nullptr;
    CourseAgentComposer *m_composer = nullptr;

    // A child made before any widget: the first of the children to go when the pane goes, so
    // its calls end (with OwnerGone, for the cards that wait on them) before any card goes.
    CourseAgentStore *m_store;
};

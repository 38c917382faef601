#pragma once

#include "app/Outliving.h"
#include "features/account/MoodleSettingsStore.h"

#include <QPointer>
#include <QWidget>

class ClampedText;
class ErrorLine;
class LinkButton;
class MoodleConnectFlow;
class MoodleCourseSelector;
class PillButton;
class PillToggle;
class QLabel;
class QMessageBox;
class QShortcut;
class QVBoxLayout;
class Session;
class SheetHeader;
class ShellStore;
class SurfaceWidget;
class Switch;

// The Moodle sync settings, a sheet of the main window: the linked account with its last and next
// sync, the frequency, the pause switch, the courses to sync, the sync state with "立即同步", and
// the unlink. An account not yet linked gets the connect flow instead.
//
// The sheet owns its store. What its buttons start (a save, an unlink, a re-read, a sync) runs to
// its end after the sheet has closed and touches nothing of it; the sheet's own load ends with it.
class MoodleSettingsSheet : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize minimumSheetSize{720, 600};
    static constexpr QSize idealSheetSize{780, 720};

    MoodleSettingsSheet(Session &session, ShellStore &shell, QWidget *parent = nullptr);
    ~MoodleSettingsSheet() override;

    MoodleSettingsStore *store() const { return m_store.get(); }
    QSize sizeHint() const override;

    // "上次同步 …" and the rest of the account line; the sync strip's title and detail.
    static QString accountLine(const MoodleConnection &connection);
    QString statusTitle(const MoodleConnection &connection) const;
    QString statusDetail(const MoodleConnection &connection) const;

    SheetHeader *header() const { return m_header; }
    PillButton *saveButton() const { return m_save; }
    PillButton *closeButton() const { return m_close; }
    QLabel *selectionLabel() const { return m_selection; }
    // Present while a linked account is shown.
    MoodleCourseSelector *selector() const { return m_selector; }
    PillButton *syncButton() const { return m_syncNow; }
    PillButton *disconnectButton() const { return m_disconnect; }
    Switch *pauseSwitch() const { return m_pause; }
    // Present while the account is not linked.
    MoodleConnectFlow *connectFlow() const { return m_flow; }

public Q_SLOTS:
    void save();
    void syncNow();
    // Asks first; the unlink runs only on "断开".
    void askToDisconnect();

protected:
    void showEvent(QShowEvent *event) override;

private:
    enum class Shape { Loading, Failed, LinkCard, Linked };

    void dismiss();
    void render();
    void renderLinked(const MoodleConnection &connection);
    void renderFooter();
    QWidget *buildLinkCard();
    QWidget *buildLinked();

    Session &m_session;
    ShellStore &m_shell;
    Outliving<MoodleSettingsStore> m_store;
    bool m_shownOnce = false;
    std::optional<Shape> m_shape;

    SheetHeader *m_header = nullptr;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_body = nullptr;
    QLabel *m_selection = nullptr;
    PillButton *m_close = nullptr;
    PillButton *m_save = nullptr;
    QShortcut *m_saveShortcut = nullptr;
    QShortcut *m_enterShortcut = nullptr;
    QShortcut *m_syncShortcut = nullptr;

    // The linked regions, while they are shown.
    QLabel *m_accountLine = nullptr;
    PillButton *m_disconnect = nullptr;
    std::vector<std::pair<QString, PillToggle *>> m_frequency;
    Switch *m_pause = nullptr;
    QLabel *m_pauseDetail = nullptr;
    QLabel *m_courseCount = nullptr;
    MoodleCourseSelector *m_selector = nullptr;
    SurfaceWidget *m_syncCircle = nullptr;
    QWidget *m_syncSpinner = nullptr;
    QWidget *m_syncSymbol = nullptr;
    QLabel *m_statusTitle = nullptr;
    ClampedText *m_statusDetail = nullptr;
    PillButton *m_syncNow = nullptr;
    QWidget *m_errorRegion = nullptr;
    ErrorLine *m_error = nullptr;
    LinkButton *m_policyLink = nullptr;
    MoodleConnectFlow *m_flow = nullptr;
    QPointer<QMessageBox> m_confirm;
};

#pragma once

#include "design/FocusRingButton.h"
#include "model/AccountRecords.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class HoverState;
class PillButton;
class QLabel;
class QVBoxLayout;
class SheetHeader;
class ShellStore;

// One notification of the list: its kind's icon, title, time, body and where it leads, on a
// rounded ground that is warm while it is unread. The whole row is one button.
class NotificationRow : public FocusRingButton
{
    Q_OBJECT

public:
    static constexpr qreal cornerRadius = 22;

    NotificationRow(OrvaneNotification item, std::function<void()> action, QWidget *parent = nullptr);

    const OrvaneNotification &item() const { return m_item; }
    bool isUnread() const;
    bool isHovering() const;
    QColor backgroundColor() const;
    // "未读，" for an unread one, then the title, "，" and the body.
    static QString accessibleLabel(const OrvaneNotification &item);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    OrvaneNotification m_item;
    HoverState *m_hover;
};

// The sheet of the student's notifications. It keeps no list of its own: it shows the shell
// store's, marks through it and opens routes through it, and reloads it when it is shown, on its
// refresh button and on Ctrl+R.
//
// What a click starts (a mark-read, a mark-all pass, a reload from the button) runs to its end
// after the sheet has closed, holding only the shell store; nothing of the sheet is touched once
// it has gone. The reload started by showing the sheet stops mattering to the sheet when it
// closes.
class NotificationsSheet : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize minimumSheetSize{520, 560};
    static constexpr QSize idealSheetSize{560, 640};

    explicit NotificationsSheet(ShellStore &shell, QWidget *parent = nullptr);

    bool isRefreshing() const { return m_refreshing; }
    // Unread by the list's own rule (Notifications::isUnread), at this moment.
    int unreadCount() const;

    QSize sizeHint() const override;

    // The parts tests and screen readers name.
    QLabel *countLabel() const { return m_count; }
    PillButton *markAllButton() const { return m_markAll; }
    PillButton *refreshButton() const { return m_refresh; }
    SheetHeader *header() const { return m_header; }

public Q_SLOTS:
    void refresh();
    void markAll();
    void open(const OrvaneNotification &item);

protected:
    void showEvent(QShowEvent *event) override;

private:
    friend QCoro::Task<void> runSheetRefresh(QPointer<NotificationsSheet> sheet, QPointer<ShellStore> shell);

    void dismiss();
    void render();
    void setRefreshing(bool refreshing);

    ShellStore &m_shell;
    bool m_refreshing = false;
    bool m_shownOnce = false;
    SheetHeader *m_header = nullptr;
    QLabel *m_count = nullptr;
    PillButton *m_markAll = nullptr;
    PillButton *m_refresh = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_rows = nullptr;
};

#pragma once

#include "app/Outliving.h"
#include "design/FocusRingButton.h"
#include "features/notifications/NotificationsStore.h"
#include "model/AccountRecords.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class HoverState;
class KeyedColumn;
class LoadableBody;
class PillButton;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class SheetHeader;
class ShellStore;

// One notification of the list: its kind's icon, title, time, body and where it leads, on a
// rounded ground that is warm while it is unread. The whole row is one button; a click hands
// `action` the notification the row shows then.
class NotificationRow : public FocusRingButton
{
    Q_OBJECT

public:
    static constexpr qreal cornerRadius = 22;

    NotificationRow(OrvaneNotification item, std::function<void(const OrvaneNotification &)> action,
                    QWidget *parent = nullptr);

    const OrvaneNotification &item() const { return m_item; }
    // The same notification changed (read since): the row shows it in place, keeping its hover
    // and focus.
    void setItem(OrvaneNotification item);
    bool isUnread() const;
    bool isHovering() const;
    QColor backgroundColor() const;
    // "未读，" for an unread one, then the title, "，" and the body.
    static QString accessibleLabel(const OrvaneNotification &item);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void fill();

    OrvaneNotification m_item;
    HoverState *m_hover;
    QHBoxLayout *m_row;
};

// The sheet of the student's notifications. Its store shows the shell store's list and reloads
// it when the sheet is shown, on the refresh button and on Ctrl+R; marks and routes go through
// the shell store. Rows are kept by the notification's id.
//
// What a click starts (a mark-read, a mark-all pass, a reload from the button) runs to its end
// after the sheet has closed, holding only the shell store or the sheet's store; nothing of the
// sheet is touched once it has gone. The reload started by showing the sheet ends when it closes.
class NotificationsSheet : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize minimumSheetSize{520, 560};
    static constexpr QSize idealSheetSize{560, 640};

    explicit NotificationsSheet(ShellStore &shell, QWidget *parent = nullptr);
    ~NotificationsSheet() override;

    bool isRefreshing() const { return m_store->isRefreshing(); }
    // Unread by the list's own rule (NotificationLinks::isUnread), at this moment.
    int unreadCount() const { return m_store->unreadCount(); }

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
    void dismiss();
    void render();
    QWidget *buildContent();
    void draw(const NotificationsStore::List &items);

    ShellStore &m_shell;
    Outliving<NotificationsStore> m_store;
    bool m_shownOnce = false;
    SheetHeader *m_header = nullptr;
    QLabel *m_count = nullptr;
    PillButton *m_markAll = nullptr;
    PillButton *m_refresh = nullptr;
    LoadableBody *m_body = nullptr;
    // The content, while the body shows it.
    QWidget *m_empty = nullptr;
    KeyedColumn *m_rows = nullptr;
};

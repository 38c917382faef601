#pragma once

#include "app/AppDestination.h"

#include <QAbstractButton>
#include <QWidget>

class Avatar;
class HoverState;
class QLabel;
class Session;
class ShellStore;

// One destination of the sidebar: icon, title and badge on a capsule.
class SidebarPill : public QAbstractButton
{
    Q_OBJECT

public:
    explicit SidebarPill(AppDestination item, QWidget *parent = nullptr);
    AppDestination item() const { return m_item; }
    void setOn(bool on);
    bool isOn() const { return m_on; }
    void setBadge(int badge);
    // "99+" from 100 on; nothing below 1.
    static QString badgeText(int badge);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppDestination m_item;
    bool m_on = false;
    HoverState *m_hover;
    int m_badge = 0;
};

// A footer row: icon, label and an uncapped badge.
class FooterRow : public QAbstractButton
{
    Q_OBJECT

public:
    FooterRow(const QString &symbol, const QString &label, QWidget *parent = nullptr);
    void setBadge(int badge);
    int badge() const { return m_badge; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    HoverState *m_hover;
    int m_badge = 0;
};

// The left column of the signed-in window. It holds no state: it shows the session and the shell
// store, and every control acts on one of them.
class SidebarView : public QWidget
{
    Q_OBJECT

public:
    SidebarView(Session &session, ShellStore &shell, QWidget *parent = nullptr);

    SidebarPill *pill(AppDestination destination) const;
    QAbstractButton *syncButton() const { return m_syncButton; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showUser();
    void showShell();

    Session &m_session;
    ShellStore &m_shell;
    Avatar *m_avatar = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_programme = nullptr;
    std::vector<SidebarPill *> m_pills;
    QAbstractButton *m_syncButton = nullptr;
    FooterRow *m_notificationsRow = nullptr;
};

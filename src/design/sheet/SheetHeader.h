#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;

// The title, optional subtitle and close button at the top of a sheet. Esc anywhere in the
// sheet's window closes it, like the button.
class SheetHeader : public QWidget
{
    Q_OBJECT

public:
    SheetHeader(const QString &title, const std::optional<QString> &subtitle, std::function<void()> onClose,
                QWidget *parent = nullptr);
    // The header as the top of a sheet whose content runs edge to edge: set in 28 above, 32 at
    // the leading edge and 28 at the trailing one, so every sheet's title and close button sit
    // in the same place; `bottom` is the room between it and what follows.
    static SheetHeader *atTop(const QString &title, const std::optional<QString> &subtitle,
                              std::function<void()> onClose, int bottom = 18);

    QAbstractButton *closeButton() const { return m_close; }

private:
    QAbstractButton *m_close;
};

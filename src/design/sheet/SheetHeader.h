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
    QAbstractButton *closeButton() const { return m_close; }

private:
    QAbstractButton *m_close;
};

#pragma once

#include <QDialog>

#include <functional>
#include <optional>

class QScrollArea;
class SheetHeader;

// The window-modal dialog a screen opens over its window. Esc, a close button, reject() and the
// window's own close all ask one rule whether the sheet may go now, so a sheet that must stay
// while it works says so once with setDismissible(). done() and accept() pass the rule: a sheet
// whose work has ended closes itself that way. The ground is Organic::bg unless set.
class SheetFrame : public QDialog
{
    Q_OBJECT

public:
    explicit SheetFrame(const QString &title, QWidget *parent = nullptr);

    // The sheet may not be made smaller than `minimum`, nor than its content needs; it opens at
    // `ideal`, which sizeHint() says, and grows when its content comes to need more room.
    void setSizes(const QSize &minimum, const QSize &ideal);
    void setBackground(const QColor &color);
    // Asked by every dismissal; none (the default) lets each one through.
    void setDismissible(std::function<bool()> rule);
    bool canDismiss() const;

    // Fills the sheet edge to edge with `content`, which gives the sheet its minimum and ideal size.
    void hold(QWidget *content);
    // The title, optional subtitle and close button at the top, set in from the frame's edges as
    // SheetHeader::atTop sets in the header of a sheet held edge to edge, for a sheet that draws
    // no header of its own; its button and Esc go through the rule.
    SheetHeader *makeHeader(const QString &title, const std::optional<QString> &subtitle = std::nullopt);
    // A scroll area that draws nothing of its own (no frame, no horizontal bar, no ground), so the
    // sheet's ground shows under `content`, which takes its width.
    static QScrollArea *scrollArea(QWidget *content);

    QSize sizeHint() const override;

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    std::function<bool()> m_dismissible;
    std::optional<QSize> m_ideal;
    QSize m_minimum;
};

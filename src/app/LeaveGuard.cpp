#include "app/LeaveGuard.h"

#include "app/PendingWork.h"
#include "design/ConfirmBox.h"

#include <QPointer>
#include <QProgressDialog>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <utility>

namespace {

bool &leaveGuardBusy()
{
    static bool busy = false;
    return busy;
}

QCoro::Task<void> settleThenAsk(QPointer<QWidget> parent, std::function<void()> proceed)
{
    PendingWork &work = PendingWork::instance();
    // Started at once: the stores begin their saves before anything is shown.
    QCoro::Task<void> settling = work.settle();
    QPointer<QProgressDialog> saying;
    if (work.count() > 0) {
        saying = LeaveGuard::showSavingNotice(parent);
        saying->setWindowModality(Qt::WindowModal);
    }
    co_await settling;
    if (saying)
        saying->close();
    if (!work.hasUnsaved()) {
        leaveGuardBusy() = false;
        proceed();
        co_return;
    }
    QMessageBox *box = askToConfirm(parent,
                                    {.title = QStringLiteral("笔记尚未保存"),
                                     .text = QStringLiteral("笔记还没有保存到云端，现在退出会丢失这些修改。"),
                                     .confirmText = QStringLiteral("仍然退出"),
                                     .icon = QMessageBox::Warning,
                                     .objectName = QStringLiteral("leaveGuardConfirm"),
                                     .confirmObjectName = QStringLiteral("leaveGuardLeave"),
                                     .cancelObjectName = QStringLiteral("leaveGuardCancel")},
                                    [proceed = std::move(proceed)] {
                                        // Given up: what follows must not wait on them, nor retry them.
                                        PendingWork::instance().abandonUnsaved();
                                        proceed();
                                    });
    QObject::connect(box, &QObject::destroyed, [] { leaveGuardBusy() = false; });
}

} // namespace

namespace LeaveGuard {

void confirmThen(QWidget *parent, std::function<void()> proceed)
{
    if (leaveGuardBusy())
        return;
    leaveGuardBusy() = true;
    settleThenAsk(parent, std::move(proceed));
}

QProgressDialog *showSavingNotice(QWidget *parent)
{
    auto *saying = new QProgressDialog(QStringLiteral("正在保存笔记…"), QString(), 0, 0, parent);
    saying->setObjectName(QStringLiteral("leaveGuardSaving"));
    saying->setWindowTitle(QStringLiteral("Orvane"));
    saying->setCancelButton(nullptr);
    saying->setMinimumDuration(0);
    saying->setAttribute(Qt::WA_DeleteOnClose);
    saying->show();
    return saying;
}

} // namespace LeaveGuard

/*
 * Runs the leave flow as a coroutine guarded by a process-wide busy flag. confirmThen raises the
 * flag and starts settleThenAsk, which awaits PendingWork::settle with a saving notice shown
 * meanwhile, then either proceeds or asks the student. settled lowers the flag and releases the
 * callbacks queued by whenStaying, but only when the student stayed.
 */
#include "app/LeaveGuard.h"

#include "app/PendingWork.h"
#include "design/ConfirmBox.h"

#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

bool &leaveGuardBusy()
{
    // A single flag shared by every caller in the process, so only one leave flow runs at a time.
    static bool busy = false;
    return busy;
}

struct Waiter
{
    // Becomes null once its object is destroyed, so the callback of a gone context is skipped.
    QPointer<QObject> context;
    std::function<void()> then;
};

std::vector<Waiter> &stayWaiters()
{
    static std::vector<Waiter> waiters;
    return waiters;
}

// The settling has ended. When the student stays, those waiting for that hear it on the next
// turn of the event loop; when the quit or the sign-out went ahead, they never do.
void settled(bool wentAhead)
{
    leaveGuardBusy() = false;
    // Taken and emptied here, so waiters queued by a later settling never mix with this one's.
    std::vector<Waiter> waiters = std::exchange(stayWaiters(), {});
    if (wentAhead || waiters.empty())
        return;
    // Deferred to the next loop turn; by then the flag is already down, so a waiter that asks for
    // whenStaying again runs at once.
    QTimer::singleShot(0, [waiters = std::move(waiters)] {
        for (const Waiter &waiter : waiters)
            if (waiter.context)
                waiter.then();
    });
}

QCoro::Task<void> settleThenAsk(QPointer<QWidget> parent, std::function<void()> proceed)
{
    PendingWork &work = PendingWork::instance();
    // Started at once: the stores begin their saves before anything is shown.
    QCoro::Task<void> settling = work.settle();
    // A QPointer because the notice deletes itself on close and may already be gone when the
    // settling ends.
    QPointer<QProgressDialog> saying;
    // No notice when nothing is pending; settle still runs.
    if (work.count() > 0) {
        saying = LeaveGuard::showSavingNotice(parent);
        saying->setWindowModality(Qt::WindowModal);
    }
    co_await settling;
    if (saying)
        saying->close();
    // Nothing left unsaved: the flag drops with wentAhead true, so queued waiters are dropped and
    // never run.
    if (!work.hasUnsaved()) {
        settled(true);
        proceed();
        co_return;
    }
    // Shared between the confirm callback and the destroyed handler, which runs later and must
    // know which way the student chose.
    const auto wentAhead = std::make_shared<bool>(false);
    QMessageBox *box = askToConfirm(parent,
                                    {.title = QStringLiteral("笔记尚未保存"),
                                     .text = QStringLiteral("笔记还没有保存到云端，现在退出会丢失这些修改。"),
                                     .confirmText = QStringLiteral("仍然退出"),
                                     .icon = QMessageBox::Warning,
                                     .objectName = QStringLiteral("leaveGuardConfirm"),
                                     .confirmObjectName = QStringLiteral("leaveGuardLeave"),
                                     .cancelObjectName = QStringLiteral("leaveGuardCancel")},
                                    [proceed = std::move(proceed), wentAhead] {
                                        *wentAhead = true;
                                        // Given up: what follows must not wait on them, nor retry them.
                                        PendingWork::instance().abandonUnsaved();
                                        proceed();
                                    });
    // The end of the asking stage is the box's destruction, whatever button closed it; wentAhead
    // tells settled whether to wake the waiters.
    QObject::connect(box, &QObject::destroyed, [wentAhead] { settled(*wentAhead); });
}

} // namespace

namespace LeaveGuard {

void confirmThen(QWidget *parent, std::function<void()> proceed)
{
    // A second request during settling is dropped and its proceed never runs.
    if (leaveGuardBusy())
        return;
    leaveGuardBusy() = true;
    // The returned task is not kept.
    settleThenAsk(parent, std::move(proceed));
}

bool settling()
{
    return leaveGuardBusy();
}

void whenStaying(QObject *context, std::function<void()> then)
{
    // With no settling under way, `then` runs synchronously and `context` is not checked.
    if (!leaveGuardBusy()) {
        then();
        return;
    }
    stayWaiters().push_back({context, std::move(then)});
}

QProgressDialog *showSavingNotice(QWidget *parent)
{
    // A range of 0 to 0 makes the bar an indefinite busy indicator.
    auto *saying = new QProgressDialog(QStringLiteral("正在保存笔记…"), QString(), 0, 0, parent);
    saying->setObjectName(QStringLiteral("leaveGuardSaving"));
    saying->setWindowTitle(QStringLiteral("Orvane"));
    saying->setCancelButton(nullptr);
    // A minimum duration of 0 shows the dialog at once instead of after the default delay.
    saying->setMinimumDuration(0);
    saying->setAttribute(Qt::WA_DeleteOnClose);
    saying->show();
    return saying;
}

} // namespace LeaveGuard

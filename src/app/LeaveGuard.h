#pragma once

#include <functional>

class QObject;
class QProgressDialog;
class QWidget;

// Before the app quits or the account signs out: the notebooks' unsaved edits are sent first,
// with "正在保存笔记…" on show while a save runs (for as long as one save may take), and when
// edits the service has not taken remain (a save failed, a conflict), the student is asked.
// `proceed` runs once nothing is left unsaved or the student chooses "仍然退出", which gives those
// edits up (PendingWork::abandonUnsaved): leaving then waits on no save of them. "取消" runs
// nothing. A second request while one is being settled is ignored.
namespace LeaveGuard {

void confirmThen(QWidget *parent, std::function<void()> proceed);

// Whether a quit or a sign-out is being settled: its saves running, or the student being asked.
bool settling();
// Runs `then` once the settling under way has ended with the student staying ("取消"): never when
// the quit or the sign-out went ahead, nor when `context` has gone by then. At once when none is
// under way.
void whenStaying(QObject *context, std::function<void()> then);

// "正在保存笔记…", shown at once with no cancel button, and deleted when it closes. Quitting shows
// it too, while the last save runs after the event loop has ended.
QProgressDialog *showSavingNotice(QWidget *parent);

} // namespace LeaveGuard

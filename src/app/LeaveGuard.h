#pragma once

#include <functional>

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

// "正在保存笔记…", shown at once with no cancel button, and deleted when it closes. Quitting shows
// it too, while the last save runs after the event loop has ended.
QProgressDialog *showSavingNotice(QWidget *parent);

} // namespace LeaveGuard

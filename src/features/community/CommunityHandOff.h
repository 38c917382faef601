#pragma once

#include "model/AccountRecords.h"

#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

class QMessageBox;
class QWidget;
class ShellStore;
class SleepClock;

// What the community screen and the post page do alike with a post's author and one's own post.
namespace CommunityHandOff {

// How long the messages screen is given to show and listen before it hears whom to write to.
inline constexpr std::chrono::milliseconds composeDelay{150};

// Opens a conversation with `author` or asks the messages screen to start one: nothing for
// one's own post (`ownUserId`); the first thread with that person that is not "rejected" opens
// through the shell; otherwise, and when the list cannot be had, the messages destination is
// selected and "orvane.messages.composeTo" follows after composeDelay on `clock`.
//
// Selecting a destination deletes the screen that asked, so this belongs to no screen: it holds
// only the shell (guarded) and the clock, which must outlive the wait. Never throws.
QCoro::Task<void> message(QPointer<ShellStore> shell, SleepClock *clock, std::optional<QString> ownUserId,
                          OrvaneUser author);

// The confirmation before a post is deleted, window-modal over `parent`; `confirmed` runs when
// the student chooses "删除动态", nothing else on any other way out. Deletes itself when closed.
QMessageBox *confirmDeletion(QWidget *parent, std::function<void()> confirmed);

inline const QString deletionTitle = QStringLiteral("删除这条动态？");
inline const QString deletionMessage = QStringLiteral("删除后将无法恢复，相关图片也会从 Orvane 存储中移除。");
inline const QString deleteButtonText = QStringLiteral("删除动态");
inline const QString deletedText = QStringLiteral("动态已删除");

} // namespace CommunityHandOff

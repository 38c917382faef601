#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

// The short line any screen may show the student over the window ("已加入科目笔记"). There is
// one for the whole application, held by the shell store: a newer line replaces the one shown.
// Which window shows it is the shell's business (the one the student is looking at).
class Toasts : public QObject
{
    Q_OBJECT

public:
    static constexpr int shownMilliseconds = 1900;

    explicit Toasts(QObject *parent = nullptr);

    // The line shown now; none once its time is up.
    const std::optional<QString> &text() const { return m_text; }
    // Restarts the time: a newer line stays for its own full time.
    void show(const QString &text);

Q_SIGNALS:
    void changed();

private:
    std::optional<QString> m_text;
    QTimer m_timer;
};

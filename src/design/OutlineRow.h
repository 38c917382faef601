#pragma once

#include <QAbstractButton>

#include <functional>
#include <optional>

class ClampedText;
class HoverState;
class QLabel;

// One lesson of a course: a numbered badge, the title and, full size, a line of detail and the
// lesson's status. The compact variant (the lesson reader's outline) has no detail and no status.
class OutlineRow : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Badge { Done, Highlighted, Plain };

    static constexpr int hoverDurationMs = 180;

    OutlineRow(int index, const QString &title, const std::optional<QString> &detail, qint64 progress, bool isCurrent,
               bool isActive, bool compact, std::function<void()> action, QWidget *parent = nullptr);

    // The same lesson, reloaded: shown in place, so the row keeps its hover and focus. Whether
    // the row is compact stays as built.
    void setLesson(int index, const QString &title, const std::optional<QString> &detail, qint64 progress,
                   bool isCurrent, bool isActive);

    int index() const { return m_index; }
    bool isCurrent() const { return m_current; }
    bool isActive() const { return m_active; }
    bool isCompact() const { return m_compact; }
    bool isHovering() const;
    Badge badge() const;
    // "已完成", the percentage or "未开始"; empty in the compact variant.
    QString statusText() const;
    ClampedText *titleText() const { return m_title; }
    // Null in the compact variant, hidden while there is no detail.
    ClampedText *detailText() const { return m_detail; }
    QColor backgroundColor() const;

    static QString statusTextFor(qint64 progress);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void describe(const QString &title);

    int m_index;
    qint64 m_progress;
    bool m_current;
    bool m_active;
    bool m_compact;
    HoverState *m_hover;
    QWidget *m_badge;
    ClampedText *m_title;
    ClampedText *m_detail = nullptr;
    QLabel *m_status = nullptr;
};

#pragma once

#include "model/CourseRecords.h"

#include <QAbstractButton>

#include <functional>

class ClampedText;
class HoverState;
class QLabel;
class SurfaceWidget;

// One courseware in the workspace's rail: a tile with the first source's file type, the title
// and a line of its sources and generation status. The selected row keeps its look under the
// pointer; another row fades in a light highlight. A reload of the rail brings a kept row up to date
// in place, so the pointer's hover and a press under way stay with it.
class CourseAgentSourceRow : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int hoverDurationMs = 180;
    static constexpr qreal radius = 20;

    CourseAgentSourceRow(const LogicalCourseware &item, bool isSelected, std::function<void()> action,
                         QWidget *parent = nullptr);

    // The same courseware (by id) as it is now, and whether it is the selected one.
    void setItem(const LogicalCourseware &item, bool isSelected);

    const QString &coursewareId() const { return m_id; }
    bool isSelected() const { return m_selected; }
    HoverState *hover() const { return m_hover; }
    QLabel *tileLabel() const { return m_tile; }
    ClampedText *titleText() const { return m_title; }
    QLabel *statusLabel() const { return m_status; }
    QColor backgroundColor() const;

    // The file type shown on the tile: the last dot-separated piece of the first source's name,
    // upper-cased; "DOC" without a source or a piece.
    static QString extensionLabel(const LogicalCourseware &item);
    // "<sources> 个来源 · <status>".
    static QString statusLine(const LogicalCourseware &item);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    QString m_id;
    bool m_selected;
    HoverState *m_hover;
    SurfaceWidget *m_tileSurface;
    QLabel *m_tile;
    ClampedText *m_title;
    QLabel *m_status;
};

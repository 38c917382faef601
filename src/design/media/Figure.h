#pragma once

#include "design/media/FigureSource.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class HoverState;
class FigureSheet;
class QAbstractButton;
class QLabel;
class RemoteImage;

// One stored figure of a document: the picture with its caption below, or, as a compact reference,
// a one-line link to it. Either opens the figure in the zoomable sheet. A figure whose link does
// not pass the media check shows a placeholder (or a disabled link) and is never requested.
class Figure : public QWidget
{
    Q_OBJECT

public:
    struct Content
    {
        // The picture's link as it came; the source's check decides whether it is loaded.
        std::optional<QString> url;
        // The document the figure comes from; "Moodle 课件" without one.
        std::optional<QString> sourceName;
        std::optional<qint64> page;
        // What the picture shows: its accessible name and the end of the sheet's title.
        std::optional<QString> description;
    };

    Figure(const Content &content, bool compactReference, const FigureSource &source, QWidget *parent = nullptr);
    ~Figure() override;

    // "<source> · 第 <page> 页原图", or "<source> · 原始配图" without a page; the source defaults to
    // "Moodle 课件".
    static QString caption(const std::optional<QString> &sourceName, const std::optional<qint64> &page);
    QString caption() const;
    // The sheet's title: the caption, and " · " with the description when there is one.
    QString sheetCaption() const;

    bool isCompact() const { return m_compact; }
    // The picture (normal mode, link accepted) or the reference link (compact mode); null otherwise.
    QAbstractButton *button() const { return m_button; }
    // The picture's loading; null when nothing is loaded here.
    const RemoteImage *image() const { return m_image; }
    bool showsPlaceholder() const;
    bool showsHoverBadge() const;
    // The muted copy of the picture as last drawn, in device pixels; empty before the first.
    QSize mutedPictureSize() const;
    // Where the pointer is, as the picture's hover handler reads it; also for tests.
    void setHovering(bool hovering);
    // The open sheet, or null.
    FigureSheet *sheet() const;
    void openSheet();

private:
    void updatePhase();

    Content m_content;
    bool m_compact;
    FigureSource m_source;
    std::optional<QUrl> m_link;
    QAbstractButton *m_button = nullptr;
    QWidget *m_placeholder = nullptr;
    QLabel *m_badge = nullptr;
    HoverState *m_hover = nullptr;
    RemoteImage *m_image = nullptr;
    QPointer<FigureSheet> m_sheet;
};

#pragma once

#include "design/media/FigureSource.h"
#include "design/sheet/SheetFrame.h"

#include <QUrl>

#include <optional>

class ClampedText;
class ZoomCanvas;
class QAbstractButton;
class RemoteImage;

// A lesson figure large on black, in the zoom canvas, with its caption above and the way to zoom
// below. Window-modal over the window that opened it; Esc or the close button dismisses it.
class FigureSheet : public SheetFrame
{
    Q_OBJECT

public:
    static constexpr int minimumWidth = 860;
    static constexpr int minimumHeight = 620;

    // `url` has passed the media check already; none shows the failure text.
    FigureSheet(const std::optional<QUrl> &url, const QString &caption, const FigureSource &source,
                QWidget *parent = nullptr);

    QString caption() const;
    ZoomCanvas *canvas() const { return m_canvas; }
    QAbstractButton *closeButton() const { return m_close; }
    const RemoteImage *image() const { return m_image; }

private:
    ClampedText *m_caption;
    QAbstractButton *m_close;
    RemoteImage *m_image;
    ZoomCanvas *m_canvas;
};

#pragma once

#include "design/media/FigureSource.h"
#include "design/sheet/SheetFrame.h"
#include "model/CommunityRecords.h"

class QAbstractButton;
class ZoomCanvas;
class CommunityRemoteImage;

// One image of a post large on black, zoomed by pinch, wheel and double click (no ± buttons, no
// percentage), with its alt text as a caption. Esc or the close button closes it; it opens at
// the whole picture every time.
class CommunityMediaViewer : public SheetFrame
{
    Q_OBJECT

public:
    static constexpr int minimumWidth = 900;
    static constexpr int minimumHeight = 640;

    CommunityMediaViewer(const PostMedia &item, const FigureSource &source, QWidget *parent = nullptr);

    ZoomCanvas *canvas() const { return m_canvas; }
    CommunityRemoteImage *image() const { return m_image; }
    QAbstractButton *closeButton() const { return m_close; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    CommunityRemoteImage *m_image;
    ZoomCanvas *m_canvas;
    QAbstractButton *m_close;
    QWidget *m_caption = nullptr;
};

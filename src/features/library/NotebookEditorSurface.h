#pragma once

#include <QUrl>
#include <QWidget>

// The editing page as the editor screen sees it. The page itself is a web view, built in a
// library of its own (NotebookWebModule) so the web engine is mapped only once a notebook opens;
// nothing outside that library names the web engine.
class NotebookEditorSurface : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;
    ~NotebookEditorSurface() override;

    // The document has finished loading (the controller runs scripts at once from then on).
    virtual bool isLoaded() const = 0;
    // Cuts the page to a rounded rectangle of this radius, the corners of the card it sits in: a
    // web view paints its own surface and ignores the card's clip.
    virtual void setCornerRadius(qreal radius) = 0;
    // A page not loaded yet counts as lost (pageLost), `why` said as for any loss: it was waited
    // for long enough. A loaded page stays.
    virtual void giveUp(const QString &why) = 0;

Q_SIGNALS:
    void loaded();
    // The page is gone: its process ended (a crash, the kernel's out-of-memory killer) or its
    // document failed to load. It shows nothing and takes no typing; scripts wait for the next
    // page. Said once.
    void pageLost();
    // The page asked to go somewhere (a link, a form) and stayed.
    void navigationRefused(const QUrl &url);
};

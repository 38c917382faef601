#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class NotebookWebController;
class QWebEngineProfile;
class QWebEnginePage;
class QWebEngineView;
class QEvent;
class QResizeEvent;

// The editing page in a web view of its own: an off-the-record profile that goes with the
// editor, the document (head, the stored HTML, tail) served whole from the notebook scheme so a
// notebook of any size loads, the page's one message bridged to `onChange`, and no navigation
// after the document itself. Once the document has loaded, the controller runs its scripts here.
class NotebookWebEditor : public QWidget
{
    Q_OBJECT

public:
    // The scheme the document comes from; registered before the application object exists.
    static constexpr char scheme[] = "orvane-notebook";
    static void registerScheme();

    NotebookWebEditor(const QString &initialHtml, NotebookWebController &controller,
                      std::function<void(const QString &html)> onChange, QWidget *parent = nullptr);
    ~NotebookWebEditor() override;

    QWebEngineView *view() const { return m_view; }
    QWebEnginePage *page() const;
    // The document has finished loading (the controller runs scripts at once from then on).
    bool isLoaded() const { return m_loaded; }
    // Cuts the page to a rounded rectangle of this radius, the corners of the card it sits in: a
    // web view paints its own surface and ignores the card's clip.
    void setCornerRadius(qreal radius);

    // Whether `event`, sent to the page, would zoom it: Ctrl with the wheel, a pinch, or Ctrl with
    // +, -, = or 0. The page keeps the size the card was laid out for.
    static bool zooms(const QEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

Q_SIGNALS:
    void loaded();
    // The page asked to go somewhere (a link, a form) and stayed.
    void navigationRefused(const QUrl &url);

private:
    QPointer<NotebookWebController> m_controller;
    QWebEngineProfile *m_profile;
    QWebEngineView *m_view;
    bool m_loaded = false;
    qreal m_cornerRadius = 0;

    void watch(QObject *object);
    void updateMask();
};

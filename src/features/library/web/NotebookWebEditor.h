#pragma once

#include "features/library/NotebookEditorSurface.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlRequestInfo>

#include <functional>

class NotebookWebController;
class QWebEngineProfile;
class QWebEnginePage;
class QWebEngineView;
class QEvent;
class QResizeEvent;

// The editing page in a web view of its own: an off-the-record profile that goes with the
// editor, the document served from the notebook scheme, the stored HTML put into its body once it
// has loaded (a script's text has no size limit, so a notebook of any size loads), the page's one
// message bridged to `onChange`, and no navigation after the document itself. Once the notes are
// in, the controller runs its scripts here.
// Built into liborvane_notebook_web.so, which the editor screen loads through NotebookWebModule.
class NotebookWebEditor : public NotebookEditorSurface
{
    Q_OBJECT

public:
    // The scheme the document comes from; registered before the first profile is made, which the
    // first editor's constructor does.
    static constexpr char scheme[] = "orvane-notebook";

    NotebookWebEditor(const QString &initialHtml, NotebookWebController &controller,
                      std::function<void(const QString &html, int generation)> onChange, QWidget *parent = nullptr,
                      int generation = 0);
    ~NotebookWebEditor() override;

    QWebEngineView *view() const { return m_view; }
    QWebEnginePage *page() const;
    bool isLoaded() const override { return m_loaded; }
    void setCornerRadius(qreal radius) override;
    void giveUp(const QString &why) override;

    // Whether `event`, sent to the page, would zoom it: Ctrl with the wheel, a pinch, or Ctrl with
    // +, -, = or 0. The page keeps the size the card was laid out for.
    static bool zooms(const QEvent *event);

    // Whether the page may fetch `url` as a request of `type`. The document itself and data
    // addresses load; pictures load over https from any host on the internet, so notes pasted
    // from a web page show theirs, and from the object store at `storageDomain` (over plain http
    // too when that store is this machine, the local build's). Nothing else leaves the page: no
    // other kind of request, no plain http elsewhere, and no picture from a host that names this
    // machine or a private network, which a pasted snippet could otherwise use to reach
    // services behind the student's router.
    static bool mayLoad(const QUrl &url, QWebEngineUrlRequestInfo::ResourceType type, const QString &storageDomain);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<NotebookWebController> m_controller;
    QWebEngineProfile *m_profile;
    QWebEngineView *m_view = nullptr;
    bool m_filling = false;
    bool m_loaded = false;
    bool m_lost = false;
    bool m_going = false;
    qreal m_cornerRadius = 0;
    int m_serial = 0;
    QElapsedTimer m_age;

    void becomeReady();
    void trace(const QString &stage) const;
    void lose(const QString &why);
    void watch(QObject *object);
    void updateMask();
};

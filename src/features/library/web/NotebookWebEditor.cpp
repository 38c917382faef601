#include "features/library/web/NotebookWebEditor.h"

#include "features/library/NotebookPage.h"
#include "features/library/NotebookWebController.h"
#include "features/library/NotebookWebModule.h"
#include "network/APIConfig.h"
#include "network/Uploads.h"

#include <QBuffer>
#include <QChildEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QNativeGestureEvent>
#include <QPainterPath>
#include <QQuickWindow>
#include <QRegion>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#include <QWheelEvent>

#include <algorithm>
#include <type_traits>
#include <utility>

#include <unistd.h>

// Each page's way to ready, stage by stage, with the time since it was made: a page that is slow
// or never ready says where it stopped. Off unless asked for (QT_LOGGING_RULES, the web tests).
Q_LOGGING_CATEGORY(notebookPageTrace, "orvane.notebook.page", QtWarningMsg)

namespace {

const QByteArray documentPath = QByteArrayLiteral("notebook");

QUrl documentUrl()
{
    return QUrl(QString::fromLatin1(NotebookWebEditor::scheme) + u':' + QString::fromLatin1(documentPath));
}

// Serves the one document, from an origin of its own.
class DocumentHandler : public QWebEngineUrlSchemeHandler
{
public:
    DocumentHandler(QByteArray document, std::function<void(const QUrl &)> asked, QObject *parent)
        : QWebEngineUrlSchemeHandler(parent)
        , m_document(std::move(document))
        , m_asked(std::move(asked))
    {}

    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        m_asked(job->requestUrl());
        if (job->requestUrl() != documentUrl()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto *body = new QBuffer(job);
        body->setData(m_document);
        body->open(QIODevice::ReadOnly);
        job->reply(QByteArrayLiteral("text/html;charset=utf-8"), body);
    }

private:
    QByteArray m_document;
    std::function<void(const QUrl &)> m_asked;
};

// Every request the page or its engine makes passes NotebookWebEditor::mayLoad, so a gap in the
// page's policy still reaches nothing it should not.
class PageRequestFilter : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        if (!NotebookWebEditor::mayLoad(info.requestUrl(), info.resourceType(), APIConfig::storageDomain()))
            info.block(true);
    }
};

// Whether `host` names this machine or a network behind it: loopback, "this network", private,
// shared and link-local ranges, IPv6's unique local and link-local ones, and IPv4 ones written as
// IPv6 (mapped or compatible).
bool namesLocalNetwork(QString host)
{
    host = host.toLower();
    if (host.endsWith(u'.'))
        host.chop(1);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    if (host == u"localhost" || host.endsWith(u".localhost"))
        return true;
    QHostAddress address;
    if (!address.setAddress(host))
        return false; // a name is judged as written: where it resolves is not looked up here
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped) {
        address = QHostAddress(v4);
    } else {
        // ::a.b.c.d, the old compatible form, holds an IPv4 address in its last 32 bits (:: and
        // ::1 are IPv6's own).
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        quint32 embedded = 0;
        for (int i = 12; i < 16; ++i)
            embedded = (embedded << 8) | bytes[i];
        if (std::all_of(bytes.c, bytes.c + 12, [](quint8 b) { return b == 0; }) && embedded > 1)
            address = QHostAddress(embedded);
    }
    static const char *const localRanges[] = {
        "0.0.0.0/8",      "10.0.0.0/8", "100.64.0.0/10", "127.0.0.0/8", "169.254.0.0/16", "172.16.0.0/12",
        "192.168.0.0/16", "::/128",     "::1/128",       "fc00::/7",    "fe80::/10",
    };
    for (const char *range : localRanges) {
        const auto subnet = QHostAddress::parseSubnet(QString::fromLatin1(range));
        if (address.isInSubnet(subnet))
            return true;
    }
    return false;
}

// The page's one message arrives here through the web channel.
class InputBridge : public QObject
{
    Q_OBJECT

public:
    InputBridge(std::function<void(const QString &, int)> onChange, QObject *parent)
        : QObject(parent)
        , m_onChange(std::move(onChange))
    {}

    // Only a text is a body, and only a whole number its generation; anything else the page might
    // post is dropped.
    Q_INVOKABLE void post(const QVariant &body, const QVariant &generation)
    {
        if (body.typeId() != QMetaType::QString || !m_onChange)
            return;
        bool whole = false;
        const double number = generation.toDouble(&whole);
        if (!whole || number != double(int(number)))
            return;
        m_onChange(body.toString(), int(number));
    }

private:
    std::function<void(const QString &, int)> m_onChange;
};

// Lets the document load once and nothing after it: a link, a form, a reload or a history step
// in the notebook does nothing.
class EditorPage : public QWebEnginePage
{
public:
    EditorPage(QWebEngineProfile *profile, std::function<void(const QUrl &)> refused, std::function<void()> accepted,
               QObject *parent)
        : QWebEnginePage(profile, parent)
        , m_refused(std::move(refused))
        , m_accepted(std::move(accepted))
    {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        if (!isMainFrame || m_navigated || url != documentUrl()) {
            m_refused(url);
            return false;
        }
        m_navigated = true;
        m_accepted();
        return true;
    }

    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }

private:
    std::function<void(const QUrl &)> m_refused;
    std::function<void()> m_accepted;
    bool m_navigated = false;
};

// Made at document creation, before any markup: the message handler the page reports to,
// forwarding to the web channel's bridge object (queued until the channel is up), and the page's
// own bridge over it.
QString shimSource()
{
    QFile channel(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QString source;
    if (channel.open(QIODevice::ReadOnly))
        source = QString::fromUtf8(channel.readAll());
    source += QStringLiteral(R"(
(function () {
    var waiting = [];
    var bridge = null;
    var send = function (body, generation) {
        if (bridge) bridge.post(body, generation); else waiting.push([body, generation]);
    };
    window.webkit = { messageHandlers: { %1: { postMessage: send } } };
    new QWebChannel(qt.webChannelTransport, function (channel) {
        bridge = channel.objects.%1;
        waiting.splice(0).forEach(function (report) { bridge.post(report[0], report[1]); });
    });
})();
)")
                  .arg(QString::fromLatin1(NotebookPage::messageName));
    source += NotebookPage::bridgeScript();
    return source;
}

// What the engine needs before its first profile, done once. The engine is loaded after the
// application object, so the scheme is registered here rather than at start-up. The page draws in
// software, as the widgets do: an OpenGL scene graph would map the whole software OpenGL stack.
void prepareEngine()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    // The engine will not start its sandbox as root, and its refusal ends the whole client. Run
    // as root (a container, a machine set up that way), the page goes without it, as the
    // gallery's does.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    if (QWebEngineUrlScheme::schemeByName(NotebookWebEditor::scheme).name().isEmpty()) {
        QWebEngineUrlScheme notebook(NotebookWebEditor::scheme);
        notebook.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        notebook.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme);
        QWebEngineUrlScheme::registerScheme(notebook);
    }
}

// No storage name: nothing of the page outlives the editor.
QWebEngineProfile *newProfile(QObject *owner)
{
    prepareEngine();
    return new QWebEngineProfile(owner);
}

} // namespace

NotebookWebEditor::NotebookWebEditor(const QString &initialHtml, NotebookWebController &controller,
                                     std::function<void(const QString &, int)> onChange, QWidget *parent,
                                     int generation)
    : NotebookEditorSurface(parent)
    , m_controller(&controller)
    , m_profile(newProfile(this))
{
    static int pagesMade = 0;
    m_serial = ++pagesMade;
    m_age.start();
    trace(QStringLiteral("made"));
    const QByteArray document = NotebookPage::document(APIConfig::storageDomain()).toUtf8();
    m_profile->installUrlSchemeHandler(
        scheme,
        new DocumentHandler(
            document, [this](const QUrl &url) { trace(QStringLiteral("asked for ") + url.toString()); }, m_profile));
    m_profile->setUrlRequestInterceptor(new PageRequestFilter(m_profile));

    QWebEngineScript shim;
    shim.setName(QStringLiteral("orvane-input-shim"));
    shim.setInjectionPoint(QWebEngineScript::DocumentCreation);
    shim.setWorldId(QWebEngineScript::MainWorld);
    shim.setRunsOnSubFrames(false);
    shim.setSourceCode(shimSource());
    m_profile->scripts()->insert(shim);

    m_view = new QWebEngineView(this);
    auto *page = new EditorPage(
        m_profile, [this](const QUrl &url) { Q_EMIT navigationRefused(url); },
        [this] { trace(QStringLiteral("navigation accepted")); }, m_view);
    auto *channel = new QWebChannel(page);
    channel->registerObject(QString::fromLatin1(NotebookPage::messageName),
                            new InputBridge(std::move(onChange), channel));
    page->setWebChannel(channel, QWebEngineScript::MainWorld);
    page->setBackgroundColor(QColor(249, 244, 237));
    page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    // The document comes from a local scheme, and the engine keeps a local page from every remote
    // address unless this is on: the pictures' signed addresses are remote. What the page may then
    // load is narrowed by its policy and by mayLoad.
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    m_view->setPage(page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // Focus given to the editor (a toolbar button hands it back) goes to the page.
    setFocusProxy(m_view);
    // The engine takes wheel and key events in a widget of its own that it makes, and makes
    // again, inside the view: each is watched as it comes.
    watch(m_view);

    // The notes go into the empty body once the page is there; only then may the controller's
    // scripts (the signing pass's among them) act on them. A document that did not load is a lost
    // page: nothing else would ever fill it.
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        trace(QStringLiteral("loading status %1, error %2 (%3)")
                  .arg(int(info.status()))
                  .arg(info.errorCode())
                  .arg(info.errorString()));
    });
    connect(page, &QWebEnginePage::loadFinished, this, [this, initialHtml, generation](bool ok) {
        trace(QStringLiteral("load finished, ok %1").arg(ok));
        if (m_filling || m_loaded)
            return;
        if (!ok) {
            lose(QStringLiteral("its document failed to load"));
            return;
        }
        m_filling = true;
        QPointer<NotebookWebEditor> self(this);
        m_view->page()->runJavaScript(NotebookPage::bodyReplacementScript(initialHtml, generation),
                                      [self](const QVariant &) {
                                          if (!self)
                                              return;
                                          self->trace(QStringLiteral("filled"));
                                          self->becomeReady();
                                      });
    });
    // Whatever the status: a page whose process has ended shows nothing and takes no typing.
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                lose(QStringLiteral("its process ended (status %1, exit code %2)").arg(int(status)).arg(exitCode));
            });
    page->load(documentUrl());
}

NotebookWebEditor::~NotebookWebEditor()
{
    trace(QStringLiteral("going"));
    // The engine answers the filling, empty, while the view is deleted below: a page that is going
    // must not become ready then and take the scripts meant for the next one.
    m_going = true;
    // Its process ends with it, which is no loss to report.
    if (m_view)
        disconnect(m_view->page(), nullptr, this, nullptr);
    if (m_controller)
        m_controller->detach(this);
    // The page goes before its profile: the engine refuses to release a profile still in use.
    delete m_view;
    m_view = nullptr;
    m_profile->removeAllUrlSchemeHandlers();
}

void NotebookWebEditor::giveUp(const QString &why)
{
    if (!m_loaded)
        lose(why);
}

void NotebookWebEditor::lose(const QString &why)
{
    if (m_lost || m_going)
        return;
    m_lost = true;
    trace(QStringLiteral("lost: ") + why);
    // Said where a developer reading a run's output looks: the student's toast names no cause.
    qWarning("orvane: the notebook page is lost: %s", qPrintable(why));
    // Scripts given from now on wait for the page made in this one's place.
    if (m_controller)
        m_controller->detach(this);
    m_loaded = false;
    Q_EMIT pageLost();
}

void NotebookWebEditor::trace(const QString &stage) const
{
    static QElapsedTimer run = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    // Each line names the page's renderer (0: none yet, or the page is going and its view with
    // it), read at that stage: the engine's signal for it never came in our runs. A page that
    // stalls can then be matched to a process.
    const qint64 renderer = m_view && !m_going ? m_view->page()->renderProcessPid() : 0;
    qCDebug(notebookPageTrace, "page %d, %lld ms old (%lld ms into the run), renderer %lld: %s", m_serial,
            qint64(m_age.elapsed()), qint64(run.elapsed()), renderer, qPrintable(stage));
}

void NotebookWebEditor::becomeReady()
{
    // The filling's answer also comes, empty, from a page whose process has just ended.
    if (!m_controller || !m_view || m_lost || m_going)
        return;
    m_loaded = true;
    QPointer<QWebEnginePage> target = m_view->page();
    m_controller->attach(
        [target](const QString &script, const NotebookWebController::Done &done) {
            if (!target) {
                if (done)
                    done(QVariant());
            } else if (done) {
                target->runJavaScript(script, done);
            } else {
                target->runJavaScript(script);
            }
        },
        this);
    Q_EMIT loaded();
}

void NotebookWebEditor::setCornerRadius(qreal radius)
{
    m_cornerRadius = radius;
    updateMask();
}

void NotebookWebEditor::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateMask();
}

void NotebookWebEditor::updateMask()
{
    if (!m_view)
        return;
    if (m_cornerRadius <= 0 || size().isEmpty()) {
        m_view->clearMask();
        return;
    }
    QPainterPath outline;
    outline.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size())), m_cornerRadius, m_cornerRadius);
    m_view->setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

bool NotebookWebEditor::zooms(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::Wheel:
        return static_cast<const QWheelEvent *>(event)->modifiers().testFlag(Qt::ControlModifier);
    case QEvent::NativeGesture:
        return static_cast<const QNativeGestureEvent *>(event)->gestureType() == Qt::ZoomNativeGesture;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto *key = static_cast<const QKeyEvent *>(event);
        if (!key->modifiers().testFlag(Qt::ControlModifier))
            return false;
        switch (key->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Minus:
        case Qt::Key_Equal:
        case Qt::Key_0:
            return true;
        default:
            return false;
        }
    }
    default:
        return false;
    }
}

void NotebookWebEditor::watch(QObject *object)
{
    object->installEventFilter(this);
    for (QObject *child : object->children())
        if (child->isWidgetType())
            watch(child);
}

bool NotebookWebEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ChildAdded) {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType())
            watch(child);
        return false;
    }
    if (zooms(event)) {
        // Taken here, the event reaches neither the engine nor the view around it.
        event->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool NotebookWebEditor::mayLoad(const QUrl &url, QWebEngineUrlRequestInfo::ResourceType type,
                                const QString &storageDomain)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String(NotebookWebEditor::scheme) || scheme == u"data")
        return true;
    if (type != QWebEngineUrlRequestInfo::ResourceTypeImage)
        return false;
    if (isTrustedUploadDestination(url, storageDomain))
        return true;
    return scheme == u"https" && !url.host().isEmpty() && !namesLocalNetwork(url.host());
}

QWebEnginePage *NotebookWebEditor::page() const
{
    return m_view ? m_view->page() : nullptr;
}

extern "C" NotebookEditorSurface *orvane_make_notebook_web_editor(const QString &initialHtml, int generation,
                                                                  NotebookWebController &controller,
                                                                  NotebookWebModule::OnChange onChange, QWidget *parent)
{
    return new NotebookWebEditor(initialHtml, controller, std::move(onChange), parent, generation);
}
static_assert(std::is_same_v<decltype(&orvane_make_notebook_web_editor), NotebookWebModule::MakeEditor>);

#include "NotebookWebEditor.moc"

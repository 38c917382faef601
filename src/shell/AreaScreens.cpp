#include "shell/AreaScreens.h"

#include "app/SiblingLibrary.h"

#include <QCoreApplication>
#include <QtGlobal>

namespace {

using Registration = void (*)(ScreenRegistry &screens);

} // namespace

namespace AreaScreens {

const std::vector<Area> &areas()
{
    using D = AppDestination;
    using R = DetailRoute::Kind;
    static const std::vector<Area> table = {
        {QStringLiteral("account"),
         {.sheets = {AppSheet::ProfileEditor, AppSheet::MoodleSettings},
          .phases = {AppPhase::SignIn, AppPhase::Onboarding},
          .settings = true}},
        {QStringLiteral("review"), {.roots = {D::Review}}},
        {QStringLiteral("home"), {.roots = {D::Home}}},
        {QStringLiteral("courses"), {.roots = {D::Courses}, .routes = {R::Course}}},
        {QStringLiteral("agent"), {.routes = {R::CourseAgent}}},
        {QStringLiteral("lessons"), {.routes = {R::Lesson}}},
        {QStringLiteral("notifications"), {.sheets = {AppSheet::Notifications}}},
        {QStringLiteral("library"), {.roots = {D::Deadlines, D::Notebooks, D::Resources}, .routes = {R::Notebook}}},
        {QStringLiteral("messages"), {.roots = {D::Messages}, .routes = {R::Thread}}},
        {QStringLiteral("community"), {.roots = {D::Community, D::Bookmarks}, .routes = {R::Post}}},
    };
    return table;
}

bool load(const QString &name, ScreenRegistry &screens, QString *error)
{
    static const char anchor = 0;
    // Loaded for good: the area's screens, stores and their tasks hold its code.
    const QString path = SiblingLibrary::path(&anchor, qPrintable(QStringLiteral("liborvane_%1.so").arg(name)));
    const QByteArray entry = QStringLiteral("orvane_register_%1_screens").arg(name).toLatin1();
    const auto registration = reinterpret_cast<Registration>(SiblingLibrary::entry(path, entry.constData(), error));
    if (!registration)
        return false;
    registration(screens);
    return true;
}

} // namespace AreaScreens

void registerAreaScreens(ScreenRegistry &screens)
{
    for (const auto &area : AreaScreens::areas()) {
        screens.addDeferredArea(area.keys, [name = area.name, &screens] {
            QString error;
            // Its screens then show as placeholders: say why once, where a packager looks.
            if (!AreaScreens::load(name, screens, &error))
                qWarning("orvane: the %s screens cannot be loaded: %s", qPrintable(name), qPrintable(error));
        });
    }
}

void prepareAreasBeforeApplication()
{
    // The notebook editor's web engine, loaded with the first notebook, asks for OpenGL contexts
    // shared between windows, which only the application's creation can settle.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

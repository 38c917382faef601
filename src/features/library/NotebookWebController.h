#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// The script channel into the editing page, owned by the editor's store. Until the page has
// loaded there is nothing to run scripts in, so they wait, in order, and run the moment the page
// is attached; afterwards they run at once. Results and script errors are not looked at.
class NotebookWebController : public QObject
{
    Q_OBJECT

public:
    using Runner = std::function<void(const QString &script)>;

    explicit NotebookWebController(QObject *parent = nullptr);

    void evaluate(const QString &script);
    // The loaded page: runs every waiting script, in order, then each new one at once.
    void attach(Runner runner);
    // The page went: scripts wait again (for a page that is never attached, they are dropped with
    // the controller).
    void detach();
    bool isAttached() const { return bool(m_runner); }

    void insertImage(const QString &url, const QString &objectKey, const QString &alt);

private:
    Runner m_runner;
    QStringList m_pending;
};

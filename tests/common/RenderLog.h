#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

// What the widgets under one root did while the log was open: the widgets that joined the tree
// and the paints they received, each named by the painted widget's class and object name. The
// log listens at the application, so it sees the paints of widgets made after it opened too.
//
// settle() delivers everything posted so far (updates, deferred deletes, layout requests), so
// a test reads what a change caused without waiting for a clock.
class RenderLog : public QObject
{
public:
    explicit RenderLog(QWidget *root)
        : m_root(root)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~RenderLog() override { QCoreApplication::instance()->removeEventFilter(this); }

    static void settle()
    {
        for (int pass = 0; pass < 4; ++pass) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    void clear()
    {
        m_painted.clear();
        m_paintedWidgets.clear();
        m_added.clear();
    }
    const QStringList &painted() const { return m_painted; }
    const QStringList &added() const { return m_added; }
    // The paints of `part` and the widgets inside it.
    QStringList paintedUnder(const QWidget *part) const
    {
        QStringList found;
        for (qsizetype i = 0; i < m_paintedWidgets.size(); ++i) {
            const QWidget *widget = m_paintedWidgets[i];
            if (widget && (widget == part || part->isAncestorOf(widget)))
                found << m_painted[i];
        }
        return found;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint && event->type() != QEvent::ChildAdded)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || !m_root || (widget != m_root && !m_root->isAncestorOf(widget)))
            return false;
        if (event->type() == QEvent::Paint) {
            m_painted << name(widget);
            m_paintedWidgets << widget;
        } else if (QObject *child = static_cast<QChildEvent *>(event)->child(); child && child->isWidgetType()) {
            m_added << name(child);
        }
        return false;
    }

private:
    static QString name(const QObject *object)
    {
        return QString::fromLatin1(object->metaObject()->className()) + u'#' + object->objectName();
    }

    QPointer<QWidget> m_root;
    QStringList m_painted;
    QList<QPointer<QWidget>> m_paintedWidgets;
    QStringList m_added;
};

#pragma once

#include <QApplication>
#include <QByteArray>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QObject>
#include <QPushButton>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>

#include <source_location>

// Finding a screen's parts as a test reads them: by the object names the screen gives them,
// never through accessors that exist only for tests.

// The descendant of `root` of type T named `name`. A screen that replaces a part leaves the old
// one, hidden, until it is deleted later; the newest, found last, is the one on show. A missing
// one fails the test at the calling line and ends the run there: every use of the part after it
// would only crash. (A part that a state may leave out: `named<T>(root, name)`, null when absent.)
template<class T> T *named(const QObject *root, const QString &name)
{
    const QList<T *> found = root->findChildren<T *>(name);
    return found.isEmpty() ? nullptr : found.last();
}

template<class T>
T *child(const QObject *root, const QString &name, const std::source_location &where = std::source_location::current())
{
    if (T *found = named<T>(root, name))
        return found;
    const QByteArray message = "no " + QByteArray(T::staticMetaObject.className()) + " named \"" + name.toUtf8() +
                               "\" under " + QByteArray(root->metaObject()->className());
    QTest::qFail(message.constData(), where.file_name(), int(where.line()));
    qFatal("%s (%s:%u)", message.constData(), where.file_name(), unsigned(where.line()));
}

// The texts of the labels a person sees under `root`, empty ones left out.
inline QStringList visibleTexts(QWidget *root)
{
    QStringList texts;
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (label->isVisibleTo(root) && !label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

// A widget's tooltip as a person reads it: the rich text Qt would show turned back into its text.
inline QString toolTipText(const QWidget *widget)
{
    const QString tip = widget->toolTip();
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument shown;
    shown.setHtml(tip);
    return shown.toPlainText();
}

// Whether a widget's tooltip holds `text` as plain text: it reads exactly as written, and goes in
// as rich text of its own, so Qt reads no markup out of the text itself.
inline bool showsPlainToolTip(const QWidget *widget, const QString &text)
{
    return Qt::mightBeRichText(widget->toolTip()) && toolTipText(widget) == text;
}

// The button of a message box that reads `text`.
inline QPushButton *buttonOf(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == text)
            return qobject_cast<QPushButton *>(button);
    }
    return nullptr;
}

// The file panel on show, if any.
inline QFileDialog *openPanel()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *panel = qobject_cast<QFileDialog *>(widget); panel && panel->isVisible())
            return panel;
    return nullptr;
}

// Opens `folder` in a file panel and waits until the panel has read it, as it has long before a
// person types a name there: a name typed while it reads may be taken for the folder itself,
// which the panel then opens instead of saving. False when it never finishes.
inline bool openFolderIn(QFileDialog *panel, const QString &folder)
{
    auto *files = panel->findChild<QFileSystemModel *>();
    if (!files)
        qFatal("the file panel has no file system model");
    QSignalSpy read(files, &QFileSystemModel::directoryLoaded);
    panel->setDirectory(folder);
    const QString wanted = QDir(folder).absolutePath();
    return QTest::qWaitFor([&] {
        for (const QList<QVariant> &signal : std::as_const(read))
            if (QDir(signal.at(0).toString()).absolutePath() == wanted)
                return true;
        return false;
    });
}

// The button of a panel (or any dialog) that reads `text`.
inline QPushButton *panelButton(QWidget *panel, const QString &text)
{
    for (QPushButton *button : panel->findChildren<QPushButton *>())
        if (button->text() == text && button->isVisible())
            return button;
    return nullptr;
}

// Types `name` into a save panel's name field as an input method commits it, and presses the
// panel's accept button. A question the panel asks meanwhile (replacing a file that is there)
// runs its own event loop inside the press: it is answered with `answer` as soon as it shows,
// and its text returned; empty when the panel asked nothing.
inline QString typeNameAndAccept(QFileDialog *panel, const QString &name, QMessageBox::StandardButton answer)
{
    auto *field = panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    auto *buttons = panel->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    if (!field || !buttons)
        qFatal("the file panel has no name field or buttons");
    field->clear();
    QInputMethodEvent typed;
    typed.setCommitString(name);
    QApplication::sendEvent(field, &typed);

    QString asked;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(window);
            if (box && box->isVisible() && box->button(answer)) {
                asked = box->text();
                box->button(answer)->click();
                return;
            }
        }
    });
    watcher.start(5);
    for (QAbstractButton *button : buttons->buttons())
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
            button->click();
    return asked;
}

#pragma once

#include "design/sheet/SheetFrame.h"

#include <QPointer>

class ErrorLine;
class PillButton;
class PillTextEditor;
class PillTextField;
class PillToggle;
class QCheckBox;
class QLabel;
class ResourceCourseMenu;
class ResourceFileBox;
class ResourceUploadStore;
class RoundIconButton;
class Toasts;

// The sheet in which a student shares one document: the file (by the panel or dropped from the
// file manager), a title, a course, a category, a description and the rights box, then the
// upload. Window-modal over its parent; nothing closes it while the upload runs (Esc, "取消",
// the close button, the window's own close). It never closes itself after an upload: it emits
// completed() and its owner closes it.
class ResourceUploadSheet : public SheetFrame
{
    Q_OBJECT

public:
    // `toasts` shows the success line; it may be null.
    explicit ResourceUploadSheet(Toasts *toasts, QWidget *parent = nullptr);
    ~ResourceUploadSheet() override;

    ResourceUploadStore &store() const { return *m_store; }

    // The panel's choice, read like a drop.
    void pickFile();

Q_SIGNALS:
    void completed();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render();
    void startUpload();

    ResourceUploadStore *m_store;
    bool m_coursesAsked = false;
    RoundIconButton *m_close;
    ResourceFileBox *m_fileBox;
    PillTextField *m_title;
    ResourceCourseMenu *m_courseMenu;
    QList<PillToggle *> m_categories;
    PillTextEditor *m_description;
    QCheckBox *m_rights;
    QLabel *m_rightsLabel;
    QLabel *m_error;
    PillButton *m_cancel;
    PillButton *m_upload;
};

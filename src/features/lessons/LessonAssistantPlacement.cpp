/*
 * Builds the reader's panel factory: each call makes an assistant panel from the container's
 * context, then puts it back on the reader's current lesson and course each time the lesson store
 * changes.
 */
#include "features/lessons/LessonAssistantPlacement.h"

#include "app/ReduceMotion.h"
#include "app/ShellStore.h"
#include "features/lessons/LessonAssistantPanel.h"
#include "features/lessons/LessonStore.h"

LessonView::PanelFactory lessonAssistantPlacement(LessonView &reader)
{
    return [&reader](const LessonView::PanelContext &context, QWidget *parent) -> QWidget * {
        auto *panel = new LessonAssistantPanel(reader.shell().toasts(), context.lessonId, context.courseId,
                                               context.courseName, context.onClose, ReduceMotion::isOn(), parent);
        // Recorded once, so each later context is asked for in the same closable form the panel
        // was built with.
        const bool closes = bool(context.onClose);
        // The panel is the connection's context object, so the connection ends when the panel is
        // destroyed.
        QObject::connect(reader.store(), &LessonStore::changed, panel, [&reader, panel, closes] {
            const LessonView::PanelContext now = reader.panelContext(closes);
            panel->setContext(now.lessonId, now.courseId, now.courseName);
        });
        return panel;
    };
}

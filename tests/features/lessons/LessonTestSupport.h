#pragma once

#include "common/StudyServiceTest.h"
#include "features/lessons/LessonAssistantStore.h"
#include "features/lessons/LessonStore.h"
#include "features/lessons/LessonView.h"

#include <QTest>

// The reader tests run as a SignedInServiceTest: the seeded student reads the seeded lessons.

// Runs until the reader shows its lesson with the outline, or has failed to load it. A first
// reader of a run under a busy machine has taken longer than the default wait.
inline bool settled(LessonView &view)
{
    return QTest::qWaitFor(
        [&] {
            const LessonStore *store = view.store();
            return (store->state().isLoaded() && store->course() && view.article()) || store->state().isFailed();
        },
        30000);
}

// Runs until the assistant has neither a question in thought nor an answer streaming.
inline bool answerEnded(const LessonAssistantStore &store)
{
    return QTest::qWaitFor([&] { return !store.isAnswering() && !store.isThinking(); }, 20000);
}

// The seeded lessons: the first of c_pharmacology (three quiz items), and its last (both items
// answered before).
inline const QString halfLife = QStringLiteral("l_pk_halflife");
inline const QString receptors = QStringLiteral("l_receptor_theory");
// The lesson the assistant tests ask about, its course, and the assistant's stream.
inline const QString lessonId = halfLife;
inline const QString courseId = QStringLiteral("c_pharmacology");
inline const char *const streamPath = "/api/v1/assistant/chat/stream";

#pragma once

#include "features/lessons/LessonView.h"

// What puts the lesson assistant into a reader: each panel container of `reader` builds its own
// panel, with its own store, as it comes into view, and the panel follows the reader's lesson and
// course as they load. The reader must outlive the factory's panels, which it owns.
LessonView::PanelFactory lessonAssistantPlacement(LessonView &reader);

#pragma once

#include "StudyState.h"

#include <chrono>

namespace studyservice {

// The seeded catalogue, split by area. Callers hold the state's mutex; users are seeded first.
void seedStudy(StudyState &state, std::chrono::system_clock::time_point now);  // courses to Moodle
void seedSocial(StudyState &state, std::chrono::system_clock::time_point now); // people, posts, files, messages

// The Moodle course catalogue of the school site as a new link first reads it: nothing selected.
Json moodleCatalogue();

// A seeded file in the object store, readable through signed links; returns its object key.
std::string seedObject(StudyState &state, const std::string &id, const std::string &objectKey,
                       const std::string &mimeType, std::string bytes, const std::string &ownerId = "");

} // namespace studyservice

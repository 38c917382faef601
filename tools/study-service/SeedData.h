#pragma once

#include "StudyState.h"

#include <chrono>

namespace studyservice {

// The demo's world: a pharmacy college, its demo student and her classmates. Times are laid out
// relative to `now` so that relative labels ("5 分钟前") read naturally whenever the service starts.
class SeedData
{
public:
    static constexpr const char *kDemoStudentId = "u_linzhixia";
    static constexpr const char *kDemoStudentEmail = "linzhixia@stu.fengda.edu.cn";

    // Replaces the state's records with the seeded ones (keeps publicBaseUrl).
    static void seed(StudyState &state, std::chrono::system_clock::time_point now);

    // The plan summary of a student who has only the welcome credits.
    static Json starterBillingSummary(std::chrono::system_clock::time_point now);

private:
    static Json plans();
};

} // namespace studyservice

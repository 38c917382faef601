#pragma once

// Names of the local study service's seeded data that the tests of several files use.

#include <QString>

// A school address the service knows but has not onboarded.
inline const QString newStudent = QStringLiteral("xinsheng@stu.fengda.edu.cn");

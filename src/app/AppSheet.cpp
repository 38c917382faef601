/*
 * Gives each sheet its fallback title; a value outside the three enumerators yields an empty text.
 */
#include "app/AppSheet.h"

namespace AppSheets {

QString placeholderTitle(AppSheet sheet)
{
    switch (sheet) {
    case AppSheet::MoodleSettings:
        return QStringLiteral("Moodle 连接设置");
    case AppSheet::ProfileEditor:
        return QStringLiteral("编辑个人资料");
    case AppSheet::Notifications:
        return QStringLiteral("通知");
    }
    return {};
}

} // namespace AppSheets

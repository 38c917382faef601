#pragma once

#include "features/home/HomeDigest.h"
#include "model/DashboardRecord.h"

#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class HomeChatterCard;
class HomeMoodleCard;
class HomeStatTile;
class HomeWeekCard;
class KeyedColumn;
class QGridLayout;
class QVBoxLayout;
class ShellStore;

// What the home page shows below its header once a dashboard is loaded: the four stat tiles,
// then the left column (timeline, mastery grid) beside the right one (week, chatter, Moodle).
// A new dashboard updates it in place, so the week card's ring and bars move from where they are,
// and a timeline row, a mastery card or a chatter line that stays (by id) is the widget it was.
class HomeContent : public QWidget
{
    Q_OBJECT

public:
    HomeContent(ShellStore &shell, std::function<void()> onSync, QWidget *parent = nullptr);

    void setData(const Dashboard &dashboard, const HomeDigest &digest);
    // The Moodle card follows the shell's own sync request too.
    void updateMoodle();

    // "12", or "12 / 40" with a total of at least 1.
    static QString masteredText(const Dashboard::Stats &stats);

    const std::array<HomeStatTile *, 4> &tiles() const { return m_tiles; }
    HomeWeekCard *weekCard() const { return m_week; }
    HomeMoodleCard *moodleCard() const { return m_moodle; }
    HomeChatterCard *chatterCard() const { return m_chatter; }
    QWidget *timeline() const { return m_timeline; }
    QWidget *masterySection() const { return m_mastery; }

private:
    void renderMastery(const Dashboard &dashboard, const HomeDigest &digest);
    void openRow(const HomeTimelineRow &row);
    void openActivity(const Dashboard::Activity &activity);

    ShellStore &m_shell;
    std::function<void()> m_onSync;
    std::optional<HomeDigest> m_digest;
    std::array<HomeStatTile *, 4> m_tiles{};
    QVBoxLayout *m_left;
    QVBoxLayout *m_right;
    QWidget *m_timeline = nullptr;
    QWidget *m_mastery = nullptr;
    KeyedColumn *m_masteryGrid = nullptr;
    HomeWeekCard *m_week = nullptr;
    HomeChatterCard *m_chatter = nullptr;
    HomeMoodleCard *m_moodle = nullptr;
    // What each rebuilt part was last drawn from: a reload redraws only the parts it changes.
    std::optional<std::vector<HomeTimelineRow>> m_timelineRows;
    std::optional<std::pair<std::vector<Course>, std::map<QString, qint64>>> m_masteryData;
};

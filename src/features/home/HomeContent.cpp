/*
 * Builds the fixed frame of the home page body once, then fills it from setData on each load. The
 * frame is four stat tiles above two fractional columns. On its first call setData creates the
 * week, chatter and Moodle cards, and later calls update them in place. The timeline and the
 * mastery grid are rebuilt only when the rows or course data they were drawn from differ from the
 * last call. The left column relies on a fixed order: heading at index 0, its spacing at 1, the
 * timeline at 2, the mastery section at 3, then the stretch. updateMoodle can run from the shell's
 * sync signal as well as from setData, so it reads the stored digest.
 */
#include "features/home/HomeContent.h"

#include "app/ShellStore.h"
#include "design/Discard.h"
#include "design/KeyedColumn.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/SubjectTone.h"
#include "design/layout/AdaptiveGridLayout.h"
#include "design/layout/FractionalColumns.h"
#include "features/home/HomeChatterCard.h"
#include "features/home/HomeMasteryCard.h"
#include "features/home/HomeMoodleCard.h"
#include "features/home/HomeSectionHeading.h"
#include "features/home/HomeStatTile.h"
#include "features/home/HomeTimeline.h"
#include "features/home/HomeWeekCard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A single run holding the number with no font or colour override, e.g. 7 gives the one run "7".
std::vector<HomeStatRun> plainValue(qint64 value)
{
    return {{QString::number(value), std::nullopt, std::nullopt}};
}

// The number, then a "%" run in a 20-point heading font, so 85 shows as "85" followed by a smaller
// "%".
std::vector<HomeStatRun> percentValue(qint64 value)
{
    return {{QString::number(value), std::nullopt, std::nullopt},
            {QStringLiteral("%"), OrganicFont::fixedHeading(20), std::nullopt}};
}

// Mastered points default to 0. The " / total" run, in a 15-point font and the accent colour at
// 70% opacity, is added only when a total of at least 1 is known. For example, 12 of 40 gives "12"
// and " / 40", while a total of 0 leaves "12" alone.
std::vector<HomeStatRun> masteredValue(const Dashboard::Stats &stats)
{
    std::vector<HomeStatRun> runs{{QString::number(stats.masteredPoints.value_or(0)), std::nullopt, std::nullopt}};
    if (stats.totalPoints && *stats.totalPoints >= 1) {
        QColor lighter = Organic::accent700;
        lighter.setAlphaF(0.7f);
        runs.push_back(
            {QStringLiteral(" / ") + QString::number(*stats.totalPoints), OrganicFont::fixedHeading(15), lighter});
    }
    return runs;
}

// Swaps the widget in slot for replacement at a fixed layout position, so the caller's member
// pointer and the layout keep naming the same widget.
void replaceWidget(QVBoxLayout *layout, QWidget *&slot, QWidget *replacement, int index)
{
    discardWidget(slot);
    slot = replacement;
    layout->insertWidget(index, replacement);
}

// One card of the mastery grid: what a kept card compares to decide whether it changed.
struct MasteryEntry
{
    Course course;
    // The percent from the digest's per-course map, or the course's own progress when the map has
    // no entry for its id. It is not clamped here; the card clamps it.
    qint64 mastery = 0;
    SubjectTone tone;
    friend bool operator==(const MasteryEntry &, const MasteryEntry &) = default;
};

} // namespace

// Only the frame is built here, because the cards depend on data and first appear in setData.
// onSync is kept for the Moodle card's click and may be empty.
HomeContent::HomeContent(ShellStore &shell, std::function<void()> onSync, QWidget *parent)
    : QWidget(parent)
    , m_shell(shell)
    , m_onSync(std::move(onSync))
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 26, 0, 0);
    stack->setSpacing(0);

    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(14);
    // The order of these four matches the indices setData writes: 0 is the streak, 1 the week goal
    // percent, 2 the mastered points and 3 the deadlines this week.
    const std::array<std::pair<QString, HomeStatTile::Style>, 4> kinds = {{
        {QStringLiteral("天连续学习 🔥"), HomeStatTile::Style::Accent},
        {QStringLiteral("本周复习完成度"), HomeStatTile::Style::Sage},
        {QStringLiteral("已掌握知识点"), HomeStatTile::Style::Paper},
        {QStringLiteral("本周 Deadline"), HomeStatTile::Style::Surface},
    }};
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        // Each tile shows 0 until the first setData. The object name carries the index, e.g.
        // homeTile2 for the mastered tile.
        m_tiles[i] = new HomeStatTile(plainValue(0), kinds[i].first, kinds[i].second);
        m_tiles[i]->setObjectName(QStringLiteral("homeTile%1").arg(i));
        tiles->addWidget(m_tiles[i], 1, Qt::AlignTop);
    }
    stack->addLayout(tiles);
    stack->addSpacing(30);

    auto *columns = new QWidget;
    // The two columns split the width 1.35 to 1.0 with a 22-point gap, so the left one is wider.
    auto *layout = new FractionalColumns({1.35, 1.0}, 22, columns);
    auto *left = new QWidget;
    m_left = new QVBoxLayout(left);
    m_left->setContentsMargins(0, 0, 0, 0);
    m_left->setSpacing(0);
    m_left->addWidget(new HomeSectionHeading(QStringLiteral("今天的流水线"), 24, QStringLiteral("课程表 →"),
                                             [this] { m_shell.select(AppDestination::Courses); }));
    m_left->addSpacing(14);
    // The stretch stays last, so the timeline and mastery section inserted at indices 2 and 3 pack
    // at the top.
    m_left->addStretch(1);
    auto *right = new QWidget;
    m_right = new QVBoxLayout(right);
    m_right->setContentsMargins(0, 0, 0, 0);
    m_right->setSpacing(16);
    // The week, chatter and Moodle cards are later inserted at 0, 1 and 2, ahead of this stretch.
    m_right->addStretch(1);
    layout->addWidget(left);
    layout->addWidget(right);
    stack->addWidget(columns);
    stack->addStretch(1);

    // A sync started from the shell itself turns the Moodle card to its syncing look without
    // waiting for a new dashboard.
    connect(&m_shell, &ShellStore::syncingChanged, this, &HomeContent::updateMoodle);
}

// Built from the same runs the tile shows, with fonts and colours dropped.
QString HomeContent::masteredText(const Dashboard::Stats &stats)
{
    QString text;
    for (const HomeStatRun &run : masteredValue(stats))
        text += run.text;
    return text;
}

void HomeContent::setData(const Dashboard &dashboard, const HomeDigest &digest)
{
    // Stored so that updateMoodle, which the shell's signal can call at any time, has the latest
    // digest to redraw from.
    m_digest = digest;
    const Dashboard::Stats &stats = dashboard.stats;
    m_tiles[0]->setValue(plainValue(stats.streakDays.value_or(0)));
    m_tiles[1]->setValue(percentValue(stats.weekGoalPct.value_or(0)));
    m_tiles[2]->setValue(masteredValue(stats));
    m_tiles[3]->setValue(plainValue(digest.deadlinesThisWeek));

    // Left: the timeline (after the heading and its space), then the mastery grid. A rail that
    // stays keeps its rows; only a change between no row and some builds the other widget.
    if (m_timelineRows != digest.timeline) {
        // m_timelineRows is nullopt before the first call, so the first digest always passes the
        // comparison above, even with no rows.
        m_timelineRows = digest.timeline;
        // qobject_cast yields null when the current widget is the empty state or there is none
        // yet, which sends a non-empty list down the rebuild branch.
        auto *rail = qobject_cast<HomeTimelineRail *>(m_timeline);
        if (rail && !digest.timeline.empty()) {
            rail->setRows(digest.timeline);
        } else if (digest.timeline.empty()) {
            // The empty state offers the course list and takes index 2, where the timeline
            // belongs.
            auto *empty = new HomeTimelineEmpty([this] { m_shell.select(AppDestination::Courses); });
            empty->setObjectName(QStringLiteral("homeTimelineEmpty"));
            replaceWidget(m_left, m_timeline, empty, 2);
        } else {
            // A tapped row goes to openRow, which picks a route from the row's target.
            rail = new HomeTimelineRail(digest.timeline, [this](const HomeTimelineRow &row) { openRow(row); });
            rail->setObjectName(QStringLiteral("homeTimeline"));
            replaceWidget(m_left, m_timeline, rail, 2);
        }
    }

    // The pair copies both the course list and the mastery map. The grid is redrawn only when
    // either one differs from the last load, and the first call always redraws because the member
    // starts as nullopt.
    if (auto masteryData = std::pair(dashboard.courses, digest.masteryByCourse); m_masteryData != masteryData) {
        m_masteryData = std::move(masteryData);
        renderMastery(dashboard, digest);
    }

    // Right: the week card moves in place; the chatter card keeps its lines by id.
    if (!m_week) {
        // On the first call the card is created at index 0; later calls hand it new values so it
        // moves from its current state.
        m_week = new HomeWeekCard(digest.masteryPct, digest.weekSummary, digest.bars);
        m_week->setObjectName(QStringLiteral("homeWeekCard"));
        m_right->insertWidget(0, m_week);
    } else {
        m_week->setData(digest.masteryPct, digest.weekSummary, digest.bars);
    }
    // An absent activity list becomes an empty vector, which lines up with chatterAges, since that
    // is also empty then.
    const std::vector<Dashboard::Activity> activities =
        dashboard.activities.value_or(std::vector<Dashboard::Activity>{});
    if (!m_chatter) {
        // Tapping a line opens its post or the community; the second callback opens the community
        // list.
        m_chatter = new HomeChatterCard(
            activities, digest.chatterAges, [this](const Dashboard::Activity &activity) { openActivity(activity); },
            [this] { m_shell.select(AppDestination::Community); });
        m_chatter->setObjectName(QStringLiteral("homeChatterCard"));
        m_right->insertWidget(1, m_chatter);
    } else {
        m_chatter->setActivities(activities, digest.chatterAges);
    }
    // The Moodle card is only created here; its values come from updateMoodle below, on the first
    // load and later ones alike.
    if (!m_moodle) {
        // Syncing shows when either the digest or the shell reports it.
        m_moodle = new HomeMoodleCard(digest.moodleTitle, digest.moodleDetail, digest.moodleMessage,
                                      digest.moodleSyncing || m_shell.syncing(), digest.moodleFailed);
        m_moodle->setObjectName(QStringLiteral("homeMoodleCard"));
        // The click runs onSync only when one was given.
        connect(m_moodle, &CardButton::clicked, this, [this] {
            if (m_onSync)
                m_onSync();
        });
        m_right->insertWidget(2, m_moodle);
    }
    // Runs on every load, so a newly created card and an existing one both take this digest's
    // values.
    updateMoodle();
}

// Creates the mastery section once, at index 3 of the left column just below the timeline. It then
// hands the keyed grid one entry per course: the first lambda builds a card for a new id, and the
// second refreshes a kept one.
void HomeContent::renderMastery(const Dashboard &dashboard, const HomeDigest &digest)
{
    if (!m_mastery) {
        m_mastery = new QWidget;
        m_mastery->setObjectName(QStringLiteral("homeMastery"));
        auto *section = new QVBoxLayout(m_mastery);
        section->setContentsMargins(0, 28, 0, 0);
        section->setSpacing(0);
        section->addWidget(new HomeSectionHeading(QStringLiteral("科目掌握度"), 24));
        section->addSpacing(14);
        // Two columns sharing the width, the cards at the top of their row.
        auto *grid = new AdaptiveGridLayout(10, QWIDGETSIZE_MAX, 12);
        grid->setMaximumColumns(2);
        m_masteryGrid = new KeyedColumn(grid);
        section->addWidget(m_masteryGrid);
        m_left->insertWidget(3, m_mastery);
    }
    // No heading and no grid without a course.
    m_mastery->setVisible(!dashboard.courses.empty());

    // The tone comes from the course's position in the list, so reordering courses changes their
    // colours.
    std::vector<MasteryEntry> entries;
    entries.reserve(dashboard.courses.size());
    for (std::size_t i = 0; i < dashboard.courses.size(); ++i) {
        const Course &course = dashboard.courses[i];
        const auto entry = digest.masteryByCourse.find(course.id);
        const qint64 value = entry != digest.masteryByCourse.end() ? entry->second : course.progress;
        entries.push_back(MasteryEntry{course, value, SubjectTone::at(qint64(i))});
    }
    m_masteryGrid->setRows(
        entries, [](const MasteryEntry &entry) { return entry.course.id; },
        [this](const MasteryEntry &entry) {
            auto *card = new HomeMasteryCard(entry.course, entry.mastery, entry.tone);
            const QString id = entry.course.id;
            // The id is captured by value, so the click still opens this course after the entry
            // vector is gone.
            connect(card, &CardButton::clicked, this, [this, id] { m_shell.open(DetailRoute::course(id)); });
            return card;
        },
        [](HomeMasteryCard *card, const MasteryEntry &entry) {
            card->setData(entry.course, entry.mastery, entry.tone);
        });
}

// Does nothing until setData has created the card and stored a digest, because the shell's signal
// can fire before either happens.
void HomeContent::updateMoodle()
{
    if (!m_moodle || !m_digest)
        return;
    m_moodle->setData(m_digest->moodleTitle, m_digest->moodleDetail, m_digest->moodleMessage,
                      m_digest->moodleSyncing || m_shell.syncing(), m_digest->moodleFailed);
}

// A lesson row opens that lesson. A review row selects the review destination. The only other
// target, Deadlines, selects the deadline list.
void HomeContent::openRow(const HomeTimelineRow &row)
{
    if (const auto *lesson = std::get_if<HomeTimelineRow::Lesson>(&row.target))
        m_shell.open(DetailRoute::lesson(lesson->id));
    else if (std::holds_alternative<HomeTimelineRow::Review>(row.target))
        m_shell.select(AppDestination::Review);
    else
        m_shell.select(AppDestination::Deadlines);
}

// A non-empty post id opens that post; a missing or empty id falls back to the community list.
void HomeContent::openActivity(const Dashboard::Activity &activity)
{
    if (activity.postId && !activity.postId->isEmpty())
        m_shell.open(DetailRoute::post(*activity.postId));
    else
        m_shell.select(AppDestination::Community);
}

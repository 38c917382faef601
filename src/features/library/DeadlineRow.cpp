/*
 * Builds one deadline's card, and the static helpers it is drawn from: a status worked out from
 * the personal state and the overdue flag, then the tag's text and tone, the circle's symbol, the
 * meta line and a link kept only for http or https. The constructor installs an opacity effect
 * once and calls build. setDeadline stores the new deadline and calls build again, which replaces
 * the whole content widget. The change button reports the next personal state through m_onChange,
 * read at click time, so a callback set later by setOnChange is the one used.
 */
#include "features/library/DeadlineRow.h"

#include "design/Discard.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicSurface.h"
#include "design/PillButton.h"
#include "design/PlainLabel.h"
#include "design/SurfaceWidget.h"
#include "design/SymbolTile.h"
#include "design/text/ClampedText.h"
#include "features/library/DeadlineDue.h"

#include <QDesktopServices>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// Compared against the deadline's personal state; "completed" is also the state the done button
// asks for.
const QString rowCompletedState = QStringLiteral("completed");
const QString dismissedState = QStringLiteral("dismissed");

} // namespace

// A missing overdue flag counts as false, and any personal-state text other than these two falls
// through to the flag, so it reads as open or overdue.
DeadlineRow::Status DeadlineRow::status(const Deadline &deadline)
{
    if (deadline.personalState == rowCompletedState)
        return Status::Completed;
    if (deadline.personalState == dismissedState)
        return Status::Dismissed;
    if (deadline.isOverdue.value_or(false))
        return Status::Overdue;
    return Status::Open;
}

// Open leaves the switch for the shared return below.
QString DeadlineRow::statusText(Status status)
{
    switch (status) {
    case Status::Completed:
        return QStringLiteral("已完成");
    case Status::Dismissed:
        return QStringLiteral("已忽略");
    case Status::Overdue:
        return QStringLiteral("已逾期");
    case Status::Open:
        break;
    }
    return QStringLiteral("待完成");
}

Tag::Tone DeadlineRow::tone(Status status)
{
    switch (status) {
    case Status::Completed:
    case Status::Dismissed:
        return Tag::Tone::Neutral;
    case Status::Overdue:
        return Tag::Tone::Accent;
    case Status::Open:
        break;
    }
    return Tag::Tone::Sage;
}

// Checks in the same order as status, so the symbol agrees with the tag; only an open, not overdue
// lab report gets the flask, and every other open deadline gets the calendar.
QString DeadlineRow::circleSymbol(const Deadline &deadline)
{
    if (deadline.personalState == rowCompletedState)
        return QStringLiteral("checkmark");
    if (deadline.personalState == dismissedState)
        return QStringLiteral("minus");
    if (deadline.isOverdue.value_or(false))
        return QStringLiteral("exclamationmark");
    if (deadline.kind == QStringLiteral("lab_report"))
        return QStringLiteral("flask.fill");
    return QStringLiteral("calendar");
}

// "assignment" and "assign" get the same label; an unknown or missing kind gets none, so meta
// leaves that part out.
std::optional<QString> DeadlineRow::kindLabel(const Deadline &deadline)
{
    if (!deadline.kind)
        return std::nullopt;
    const QString &kind = *deadline.kind;
    if (kind == QStringLiteral("lab_report"))
        return QStringLiteral("实验报告");
    if (kind == QStringLiteral("assignment") || kind == QStringLiteral("assign"))
        return QStringLiteral("作业");
    if (kind == QStringLiteral("quiz"))
        return QStringLiteral("测验");
    return std::nullopt;
}

QString DeadlineRow::meta(const Deadline &deadline, const QDateTime &now)
{
    // The code wins whenever it is set, even when it is empty; then the course part is dropped
    // rather than falling back to the name.
    const std::optional<QString> course = deadline.courseCode ? deadline.courseCode : deadline.courseName;
    QStringList parts;
    // Example: code "CS101", kind "quiz" and a due time today at 09:30 give "CS101 · 测验 · 今天
    // 09:30"; the due part is always passed in, as the undecided text when there is no due time.
    for (const std::optional<QString> &part :
         {course, kindLabel(deadline), std::optional<QString>(DeadlineDue::label(deadline.dueAt, now))}) {
        if (part && !part->isEmpty())
            parts << *part;
    }
    return parts.join(QStringLiteral(" · "));
}

std::optional<QUrl> DeadlineRow::moodleURL(const Deadline &deadline)
{
    if (!deadline.sourceUrl)
        return std::nullopt;
    // Strict parsing makes a malformed address invalid rather than repaired; a relative address
    // has no scheme and is refused.
    const QUrl url(*deadline.sourceUrl, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QStringLiteral("https") && scheme != QStringLiteral("http"))
        return std::nullopt;
    return url;
}

DeadlineRow::DeadlineRow(const Deadline &deadline, bool isUpdating, const QDateTime &now,
                         std::function<void(const QString &)> onChange, QWidget *parent)
    : OrganicCard(Organic::neutral100, 26, 0, Organic::Shadow::none(), nullptr, parent)
    , m_deadline(deadline)
    , m_isUpdating(isUpdating)
    , m_onChange(std::move(onChange))
{
    setObjectName(QStringLiteral("deadlineRow"));
    contentLayout()->setContentsMargins(20, Space::l, Space::lPlus, Space::l);
    setHoverLift(true);
    // Created once and reused by every build, which casts graphicsEffect back to this type;
    // setting another effect on the row would break that cast.
    auto *dimmer = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(dimmer);
    build(now);
}

void DeadlineRow::setDeadline(const Deadline &deadline, bool isUpdating, const QDateTime &now)
{
    m_deadline = deadline;
    m_isUpdating = isUpdating;
    build(now);
}

void DeadlineRow::build(const QDateTime &now)
{
    const Status shown = status(m_deadline);
    const QString metaText = meta(m_deadline, now);
    // The row reads as one line: title, status, meta.
    setAccessibleName(m_deadline.title + QStringLiteral("，") + statusText(shown) + QStringLiteral("，") + metaText);
    auto *dimmer = static_cast<QGraphicsOpacityEffect *>(graphicsEffect());
    dimmer->setOpacity(m_isUpdating ? updatingOpacity : 1.0);
    // Fully opaque, the effect would only cost a redirected paint.
    dimmer->setEnabled(m_isUpdating);

    // The old content is dropped and a fresh one built, so nothing of the last state stays; on the
    // first build m_content is still null.
    discardWidget(m_content);
    m_content = new QWidget;
    auto *line = new QHBoxLayout(m_content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(Space::l);

    // Done and dismissed rows share the grey circle with a dark symbol and the restore button;
    // otherwise overdue fills with accent and open with accent2, both with a white symbol.
    const bool done = shown == Status::Completed || shown == Status::Dismissed;
    const QColor fill = shown == Status::Overdue ? Organic::accent : done ? Organic::neutral200 : Organic::accent2;
    QWidget *circle = symbolTile(circleSymbol(m_deadline), 17, done ? Organic::neutral700 : QColor(Qt::white), fill,
                                 OrganicSurface::capsule, 44);
    circle->setObjectName(QStringLiteral("deadlineCircle"));
    line->addWidget(circle, 0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout;
    column->setSpacing(Space::xs);
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(9);
    auto *title = new ClampedText(m_deadline.title, OrganicFont::body(16, QFont::Bold), Organic::text, 2);
    title->setObjectName(QStringLiteral("deadlineTitle"));
    titleLine->addWidget(title, 0, Qt::AlignVCenter);
    auto *tag = new Tag(statusText(shown), tone(shown), false);
    tag->setObjectName(QStringLiteral("deadlineTag"));
    titleLine->addWidget(tag, 0, Qt::AlignVCenter);
    titleLine->addStretch(1);
    column->addLayout(titleLine);
    QLabel *metaLabel = plainLabel(metaText, OrganicFont::body(TextSize::smallPlus),
                                   shown == Status::Overdue ? Organic::accent700 : Organic::neutral600, true);
    metaLabel->setObjectName(QStringLiteral("deadlineMeta"));
    column->addWidget(metaLabel);
    line->addLayout(column, 1);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(Space::s);
    PillButton *change = nullptr;
    QString next;
    // A done or dismissed row offers the way back to "open"; any other row asks for "completed",
    // so this row never asks for "dismissed".
    if (done) {
        change = new PillButton(QStringLiteral("恢复为待办"), QStringLiteral("arrow.uturn.backward"),
                                PillButton::Style::Outline, PillButton::Size::Compact);
        next = QStringLiteral("open");
    } else {
        change = new PillButton(QStringLiteral("标记完成"), QStringLiteral("checkmark"), PillButton::Style::Sage,
                                PillButton::Size::Compact);
        next = rowCompletedState;
    }
    change->setObjectName(QStringLiteral("deadlineChangeButton"));
    change->setLoading(m_isUpdating);
    // The target state is captured at build time; a row without a callback does nothing on click.
    connect(change, &QAbstractButton::clicked, this, [this, next] {
        if (m_onChange)
            m_onChange(next);
    });
    actions->addWidget(change);
    // The link button appears only for an http or https source; its tooltip shows the raw source
    // text, not the parsed URL.
    if (const std::optional<QUrl> url = moodleURL(m_deadline)) {
        auto *moodle = new PillButton(QStringLiteral("在 Moodle 中打开"), QStringLiteral("arrow.up.right"),
                                      PillButton::Style::Ghost, PillButton::Size::Compact);
        moodle->setObjectName(QStringLiteral("deadlineMoodleButton"));
        // A tooltip is rich text: the address is shown as written, never interpreted.
        moodle->setToolTip(Qt::convertFromPlainText(*m_deadline.sourceUrl, Qt::WhiteSpaceNoWrap));
        // The click holds its own copy of the URL, so it does not depend on m_deadline, which a
        // later setDeadline replaces.
        const QUrl target = *url;
        connect(moodle, &QAbstractButton::clicked, this, [target] { QDesktopServices::openUrl(target); });
        actions->addWidget(moodle);
    }
    line->addLayout(actions);
    contentLayout()->addWidget(m_content);
}

/*
 * Builds the Moodle course picker. Static rules in MoodleCourseSelector decide which courses a tab
 * and search text show, which of them can be selected, how a toggle changes the set of ids, and
 * what grey line and bulk title go with them; the widgets draw the result. The selector holds the
 * courses, the selected ids and the visible subset. refreshList rebuilds the rows from the visible
 * courses, reusing rows by course id, and refreshSelection then pushes the selection into the
 * summary, the bulk button and every row. A click computes a new set through toggle or
 * toggleVisible, and applyUserSelection stores it, refreshes and emits selectedChanged, while
 * setSelected stores a host's set silently.
 */
#include "features/account/MoodleCourseSelector.h"

#include "design/Discard.h"
#include "support/TextTrimming.h"

#include "design/EmptyState.h"
#include "design/HoverState.h"
#include "design/OnOffProgress.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicIcon.h"
#include "design/OrganicShadow.h"
#include "design/PillButton.h"
#include "design/PillTextField.h"
#include "design/PillToggle.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Row geometry: inset, mark, kind icon frame, and the spacing between the row's parts.
constexpr qreal rowInsetX = 12;
constexpr qreal rowInsetY = 10;
constexpr qreal kindFrameWidth = 20;
constexpr qreal partSpacing = 11;
// Vertical gap between the last name line and the meta line; heightForWidth, minimumSizeHint and
// paintEvent all add it, so the laid-out height and the painted column agree.
constexpr qreal lineGap = 2;
// Mark, icon, text column and the trailing flexible space each keep the spacing between them.
constexpr qreal rowChrome = 2 * rowInsetX + MoodleCourseRow::markSize + kindFrameWidth + 3 * partSpacing;
// The narrowest text column a row lays out for; below it the text is cut rather than squeezed.
constexpr qreal minimumTextWidth = 60;

// A function-local static, so the separator string is built once on first use; meta() joins its
// parts with it.
const QString &metaSeparator()
{
    static const QString separator = QStringLiteral(" · ");
    return separator;
}

// A cross-fade of two colours that treats a transparent end as "nothing there" rather than as
// transparent black, so a fill fading in from nothing keeps its hue throughout.
QColor crossFade(const QColor &from, const QColor &to, qreal t)
{
    // Each end's alpha is weighted by its share of t. Example: with a transparent `from`, an
    // opaque `to` and t = 0.5, a0 is 0 and a1 is 0.5, so the channels are exactly `to`'s and only
    // the alpha is halved.
    const qreal a0 = from.alphaF() * (1 - t);
    const qreal a1 = to.alphaF() * t;
    const qreal alpha = a0 + a1;
    // With no alpha on either side the channel formula would divide by zero, so the result is
    // fully transparent instead.
    if (alpha <= 0)
        return QColor(0, 0, 0, 0);
    // Each channel is the alpha-weighted mean of the two ends: a premultiplied blend divided back
    // by the summed alpha.
    auto channel = [&](qreal c0, qreal c1) { return float((c0 * a0 + c1 * a1) / alpha); };
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                            channel(from.blueF(), to.blueF()), float(alpha));
}

// `text` cut at a character boundary so that it and an ellipsis fit `width`. Done by hand: Qt's
// own elision reads U+009C in the text as a separator of alternatives, and names are the
// service's text.
QString elide(const QString &text, const QFont &font, qreal width)
{
    const QFontMetricsF metrics(font);
    // Text that already fits comes back unchanged, with no ellipsis.
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString ellipsis(QChar(0x2026));
    QList<qsizetype> cuts;
    // Only boundaries strictly inside the text are collected, because the loop stops at 0, at the
    // end and at -1, so a cut never splits a grapheme.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < text.size(); at = finder.toNextBoundary())
        cuts.append(at);
    // The longest prefix that still fits, by bisection over the grapheme boundaries.
    qsizetype low = 0, high = cuts.size();
    // low counts the cuts whose prefix plus the ellipsis is known to fit; high bounds them from
    // above. Fitting is assumed to shrink monotonically with length.
    while (low < high) {
        // mid rounds up, so `low = mid` always makes progress. Example: with 5 cuts, low 0 and
        // high 5, mid is 3 and the test uses cuts[2]; if that fits low becomes 3, otherwise high
        // becomes 2.
        const qsizetype mid = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(text.left(cuts[mid - 1]) + ellipsis) <= width)
            low = mid;
        else
            high = mid - 1;
    }
    // If not even the first grapheme fits beside the ellipsis, the result is the ellipsis alone.
    return (low == 0 ? QString() : text.left(cuts[low - 1])) + ellipsis;
}

// Line breaks in a name end a line of the layout, as they would in any text view; other control
// characters stay as they are.
QString layoutText(const QString &name)
{
    // "\r\n" is replaced before the single characters, so a CR LF pair becomes one separator
    // instead of two.
    QString text = name;
    text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    text.replace(u'\n', QChar::LineSeparator);
    text.replace(u'\r', QChar::LineSeparator);
    text.replace(QChar::ParagraphSeparator, QChar::LineSeparator);
    return text;
}

// Turns laid-out text back into a single display line: the line's own trailing break is dropped
// and any inner breaks become spaces.
QString withoutLineBreaks(QString text)
{
    // Several trailing separators, as in a name ending in blank lines, are all removed.
    while (!text.isEmpty() && text.back() == QChar::LineSeparator)
        text.chop(1);
    text.replace(QChar::LineSeparator, u' ');
    return text;
}

// The search field with the thin outline the selector lays over its capsule.
class OutlinedSearchField : public PillTextField
{
public:
    using PillTextField::PillTextField;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The base field paints first, so the outline lies on top of its capsule.
        PillTextField::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The field keeps room for its small shadow around the capsule.
        const QRectF capsule = QRectF(rect()).marginsRemoved(OrganicShadow::margins(Organic::shadowSm));
        // Half the shorter side makes the capsule's ends fully round.
        const qreal radius = std::min(capsule.width(), capsule.height()) / 2;
        painter.setPen(QPen(Organic::neutral300, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(capsule, radius, radius);
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------

MoodleCourseRow::MoodleCourseRow(MoodleCourse course, bool isOn, std::function<void()> action, QWidget *parent)
    : FocusRingButton(parent)
    , m_course(std::move(course))
    , m_action(std::move(action))
    , m_progress(new OnOffProgress(this, isOn, animationMs))
    , m_hover(new HoverState(this))
{
    // Tab focus only: a mouse click does not move keyboard focus onto the row.
    setFocusPolicy(Qt::TabFocus);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Height-for-width lets the list give a narrow row more height when its name wraps onto a
    // second line.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The action is read at click time, so a later setAction takes effect. An empty action makes
    // the click do nothing.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
    // Sets the enabled state and the accessible texts from the initial course and on-state.
    refreshState();
}

void MoodleCourseRow::setCourse(MoodleCourse course)
{
    // An equal course changes nothing. Otherwise the name or meta may change, and with them the
    // row's height, hence updateGeometry.
    if (course == m_course)
        return;
    m_course = std::move(course);
    refreshState();
    updateGeometry();
    update();
}

bool MoodleCourseRow::isOn() const
{
    return m_progress->isOn();
}

qreal MoodleCourseRow::onProgress() const
{
    return m_progress->value();
}

bool MoodleCourseRow::isHovering() const
{
    return m_hover->isHovering();
}

void MoodleCourseRow::setOn(bool on)
{
    // The progress reports whether the state changed; an unchanged state skips the refresh, the
    // relayout and the repaint.
    if (!m_progress->setOn(on))
        return;
    refreshState();
    // The name's weight changes with the selection, and with it possibly the number of lines.
    updateGeometry();
    update();
}

void MoodleCourseRow::setAction(std::function<void()> action)
{
    m_action = std::move(action);
}

void MoodleCourseRow::setDuration(int milliseconds)
{
    m_progress->setDuration(milliseconds);
}

void MoodleCourseRow::refreshState()
{
    // A course flagged unavailable disables the row, so it takes no clicks and no tab focus.
    setEnabled(MoodleCourseSelector::isAvailable(m_course));
    // The accessible name carries the selection state as a suffix, so it has to be rebuilt on
    // every setOn.
    setAccessibleName(m_course.name + (isOn() ? QStringLiteral("，已选择") : QStringLiteral("，未选择")));
    setAccessibleDescription(meta());
}

QString MoodleCourseRow::meta() const
{
    return MoodleCourseSelector::meta(m_course);
}

qreal MoodleCourseRow::opacity() const
{
    return MoodleCourseSelector::isAvailable(m_course) ? 1.0 : unavailableOpacity;
}

QColor MoodleCourseRow::markColor() const
{
    // The fill runs from a neutral mark, darker while hovered, to accent2 as the progress goes
    // from 0 to 1.
    return crossFade(isHovering() ? Organic::neutral300 : Organic::neutral200, Organic::accent2, onProgress());
}

QColor MoodleCourseRow::backgroundColor() const
{
    QColor hovered = Organic::neutral200;
    hovered.setAlphaF(0.6f);
    // A row that is neither hovered nor selected is fully transparent, so paintEvent skips its
    // fill. A hovered row blends the 60% grey into sage100 while being selected.
    return crossFade(isHovering() ? hovered : QColor(Qt::transparent), Organic::sage100, onProgress());
}

QColor MoodleCourseRow::nameColor() const
{
    return crossFade(Organic::neutral800, Organic::sage900, onProgress());
}

QFont MoodleCourseRow::nameFont() const
{
    // The weight follows isOn at once, not the progress, which is why setOn relayouts: bold text
    // can wrap onto another line.
    return OrganicFont::body(13.5, isOn() ? QFont::Bold : QFont::DemiBold);
}

QFont MoodleCourseRow::metaFont()
{
    return OrganicFont::body(11, QFont::Normal);
}

QStringList MoodleCourseRow::nameLines(qreal width) const
{
    const QString text = layoutText(m_course.name);
    const QFont font = nameFont();
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<QTextLine> lines;
    // At most three lines are laid out; a third line only shows that there is more text than two
    // lines hold.
    while (lines.size() < 3) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        lines.append(line);
    }
    layout.endLayout();

    QStringList result;
    // If the layout makes no line, one empty line is returned, so height and painting still count
    // one name line.
    if (lines.isEmpty())
        return {QString()};
    result.append(withoutLineBreaks(text.mid(lines[0].textStart(), lines[0].textLength())));
    // With exactly two lines both are shown as laid out. With three, the second shown line takes
    // all the text from the second line's start, with inner breaks turned into spaces, and is
    // elided to the width; a name that would wrap into four lines thus shows line one and "line
    // two plus the rest…".
    if (lines.size() == 2)
        result.append(withoutLineBreaks(text.mid(lines[1].textStart(), lines[1].textLength())));
    else if (lines.size() > 2)
        result.append(elide(withoutLineBreaks(text.mid(lines[1].textStart())), font, width));
    return result;
}

qreal MoodleCourseRow::textWidth(qreal rowWidth) const
{
    // The text column is what the fixed chrome leaves, but never less than minimumTextWidth; a
    // narrower row clips its text instead of laying it out narrower.
    return std::max(minimumTextWidth, rowWidth - rowChrome);
}

bool MoodleCourseRow::hasHeightForWidth() const
{
    return true;
}

int MoodleCourseRow::heightForWidth(int width) const
{
    const qreal nameHeight = QFontMetricsF(nameFont()).height() * nameLines(textWidth(width)).size();
    const qreal column = nameHeight + lineGap + QFontMetricsF(metaFont()).height();
    return int(std::ceil(std::max(markSize, column) + 2 * rowInsetY));
}

QSize MoodleCourseRow::sizeHint() const
{
    // The ideal text width is the wider of the name on one line and the meta line, clamped between
    // minimumTextWidth and 480 before the chrome is added; the height then follows from that
    // width.
    const qreal ideal =
        std::max(QFontMetricsF(nameFont()).horizontalAdvance(withoutLineBreaks(layoutText(m_course.name))),
                 QFontMetricsF(metaFont()).horizontalAdvance(meta()));
    const int width = int(std::ceil(rowChrome + std::clamp(ideal, minimumTextWidth, 480.0)));
    return {width, heightForWidth(width)};
}

QSize MoodleCourseRow::minimumSizeHint() const
{
    // The smallest row is the minimum text column with a single name line, whatever the name's
    // length.
    const int width = int(std::ceil(rowChrome + minimumTextWidth));
    const qreal oneLine = QFontMetricsF(nameFont()).height() + lineGap + QFontMetricsF(metaFont()).height();
    return {width, int(std::ceil(std::max(markSize, oneLine) + 2 * rowInsetY))};
}

void MoodleCourseRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // An unavailable course paints everything at reduced opacity, its focus ring included.
    painter.setOpacity(opacity());

    const QRectF shape = rect();
    QPainterPath outline;
    outline.addRoundedRect(shape, cornerRadius, cornerRadius);
    const QColor background = backgroundColor();
    // Skipped when transparent, the usual case for a row that is neither hovered nor selected.
    if (background.alpha() > 0)
        painter.fillPath(outline, background);
    // Clipped to the rounded shape, so long text and icons never draw past the corners.
    painter.setClipPath(outline);

    const QRectF content = shape.adjusted(rowInsetX, rowInsetY, -rowInsetX, -rowInsetY);
    const qreal midY = content.center().y();
    const qreal dpr = devicePixelRatioF();

    // The selection mark, with its check fading in as the row is selected.
    const QRectF mark(content.left(), midY - markSize / 2, markSize, markSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(markColor());
    painter.drawEllipse(mark);
    // The check appears only once the progress leaves 0, and its opacity is multiplied by the
    // progress, so it fades in along with the mark colour.
    if (onProgress() > 0) {
        const qreal check = 11;
        painter.save();
        painter.setOpacity(painter.opacity() * onProgress());
        // The device pixel ratio is passed so that the icon can be rendered for this screen's
        // density.
        painter.drawPixmap(QRectF(mark.center().x() - check / 2, mark.center().y() - check / 2, check, check),
                           OrganicIcon::pixmap(QStringLiteral("checkmark"), check, Qt::white, dpr), QRectF());
        painter.restore();
    }

    // The kind of course.
    const bool archived = MoodleCourseSelector::isArchived(m_course);
    // An archived course gets an archive box in grey and a current one gets a book in sage. The 13
    // px icon is centred in the 20 px kind frame, so the text starts at the same x for either
    // icon.
    const qreal kind = 13;
    const qreal kindX = mark.right() + partSpacing;
    painter.drawPixmap(QRectF(kindX + (kindFrameWidth - kind) / 2, midY - kind / 2, kind, kind),
                       OrganicIcon::pixmap(archived ? QStringLiteral("archivebox.fill") : QStringLiteral("book.fill"),
                                           kind, archived ? Organic::neutral500 : Organic::sage700, dpr),
                       QRectF());

    // The name over the grey line, centred as one column.
    const qreal textX = kindX + kindFrameWidth + partSpacing;
    // This is the same textWidth and nameLines call that heightForWidth made, so the painted lines
    // match the height the layout granted.
    const qreal width = textWidth(shape.width());
    const QFont nameFont = this->nameFont();
    const QFont metaFont = MoodleCourseRow::metaFont();
    const qreal nameLineHeight = QFontMetricsF(nameFont).height();
    const qreal metaHeight = QFontMetricsF(metaFont).height();
    const QStringList lines = nameLines(width);
    const qreal column = nameLineHeight * lines.size() + lineGap + metaHeight;
    // The name lines and the meta line are centred together on the row's middle.
    qreal y = midY - column / 2;
    painter.setFont(nameFont);
    painter.setPen(nameColor());
    for (const QString &line : lines) {
        painter.drawText(QRectF(textX, y, width, nameLineHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         line);
        y += nameLineHeight;
    }
    y += lineGap;
    painter.setFont(metaFont);
    painter.setPen(Organic::neutral600);
    // The meta line always stays one line, cut by the same grapheme-aware elision.
    painter.drawText(QRectF(textX, y, width, metaHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     elide(meta(), metaFont, width));

    // Clipping is turned off so that the focus ring can be drawn on the outline itself.
    painter.setClipping(false);
    paintFocusRing(painter, shape, cornerRadius);
}

// Only presses inside the rounded shape count; a press in a cut-away corner does not hit the
// button.
bool MoodleCourseRow::hitButton(const QPoint &pos) const
{
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    return outline.contains(QPointF(pos));
}

// ---------------------------------------------------------------------------------------------

namespace {

QFont summaryFont(bool bold)
{
    return OrganicFont::body(12.5, bold ? QFont::Bold : QFont::Normal);
}

const QString &summaryLead()
{
    static const QString text = QStringLiteral("已选择 ");
    return text;
}

const QString &summaryTail()
{
    static const QString text = QStringLiteral(" 门课程");
    return text;
}

} // namespace

// Fixed size policy: the widget is exactly as wide as its three text runs.
MoodleSelectionSummary::MoodleSelectionSummary(qsizetype count, QWidget *parent)
    : QWidget(parent)
    , m_count(count)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text());
}

void MoodleSelectionSummary::setCount(qsizetype count)
{
    // An unchanged count skips the accessible text, the relayout and the repaint.
    if (count == m_count)
        return;
    m_count = count;
    setAccessibleName(text());
    updateGeometry();
    update();
}

QString MoodleSelectionSummary::text() const
{
    return summaryLead() + QString::number(m_count) + summaryTail();
}

QSize MoodleSelectionSummary::sizeHint() const
{
    const QFontMetricsF regular(summaryFont(false));
    const QFontMetricsF bold(summaryFont(true));
    // The width is the sum of the three runs, each measured in its own font, plus one pixel of
    // slack; the height is the taller of the two fonts.
    const qreal width = regular.horizontalAdvance(summaryLead()) + bold.horizontalAdvance(QString::number(m_count)) +
                        regular.horizontalAdvance(summaryTail());
    return {int(std::ceil(width)) + 1, int(std::ceil(std::max(regular.height(), bold.height())))};
}

QSize MoodleSelectionSummary::minimumSizeHint() const
{
    // The minimum equals the hint, so a layout never squeezes the runs.
    return sizeHint();
}

void MoodleSelectionSummary::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Organic::neutral700);
    const QFont regular = summaryFont(false);
    const QFont bold = summaryFont(true);
    const QString number = QString::number(m_count);
    qreal x = 0;
    // Each run is drawn in a rect one pixel wider than its advance, and the next run starts at
    // that advance, which matches sizeHint's sum so nothing is cut.
    const auto run = [&](const QString &text, const QFont &font) {
        painter.setFont(font);
        const qreal advance = QFontMetricsF(font).horizontalAdvance(text);
        painter.drawText(QRectF(x, 0, advance + 1, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         text);
        x += advance;
    };
    run(summaryLead(), regular);
    run(number, bold);
    run(summaryTail(), regular);
}

// ---------------------------------------------------------------------------------------------

MoodleTextButton::MoodleTextButton(const QString &title, QWidget *parent)
    : FocusRingButton(parent)
{
    // The text is stored on the base button; setTitle and paintEvent read it through text().
    QAbstractButton::setText(title);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void MoodleTextButton::setTitle(const QString &title)
{
    // An identical title skips the relayout and the repaint.
    if (title == text())
        return;
    QAbstractButton::setText(title);
    updateGeometry();
    update();
}

QFont MoodleTextButton::titleFont()
{
    return OrganicFont::body(12.5, QFont::Bold);
}

QSize MoodleTextButton::sizeHint() const
{
    const QFontMetricsF metrics(titleFont());
    // The text's advance plus 2 px, and the font's height, with no padding, so the button hugs its
    // title.
    return {int(std::ceil(metrics.horizontalAdvance(text()))) + 2, int(std::ceil(metrics.height()))};
}

void MoodleTextButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // While pressed, the current opacity is scaled by 0.7, so an enabled button drops to 0.7.
    painter.setOpacity(isDown() ? 0.7 * opacity() : opacity());
    painter.setFont(titleFont());
    painter.setPen(Organic::accent700);
    painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
    paintFocusRing(painter, QRectF(rect()), 4);
}

// ---------------------------------------------------------------------------------------------

QString MoodleCourseSelector::tabRawValue(Tab tab)
{
    // Returns each tab's label text; the empty string after the switch only covers a value outside
    // the enum.
    switch (tab) {
    case Tab::Current:
        return QStringLiteral("进行中");
    case Tab::Archived:
        return QStringLiteral("已归档");
    }
    return {};
}

bool MoodleCourseSelector::isArchived(const MoodleCourse &course)
{
    // A course without an archived flag counts as current.
    return course.isArchived.value_or(false);
}

bool MoodleCourseSelector::isAvailable(const MoodleCourse &course)
{
    // A course without an availability flag counts as available.
    return course.isAvailable.value_or(true);
}

qsizetype MoodleCourseSelector::currentCount(const std::vector<MoodleCourse> &courses)
{
    // Counts the courses that are not archived; refreshTabs takes the archived count as the rest.
    return std::count_if(courses.begin(), courses.end(),
                         [](const MoodleCourse &course) { return !isArchived(course); });
}

QString MoodleCourseSelector::normalizedQuery(const QString &query)
{
    return trimmedHorizontally(query).toLower();
}

std::vector<MoodleCourse> MoodleCourseSelector::visible(const std::vector<MoodleCourse> &courses, const QString &query,
                                                        Tab tab)
{
    const QString q = normalizedQuery(query);
    std::vector<MoodleCourse> result;
    for (const MoodleCourse &course : courses) {
        // Archived courses go only to the archived tab and all others only to the current tab,
        // before any text is matched.
        if (isArchived(course) != (tab == Tab::Archived))
            continue;
        // An empty normalised query keeps every course of the tab; otherwise the query must be a
        // substring of the lower-cased name or term. Example: "  Bio " matches a name "Molecular
        // Biology".
        if (q.isEmpty() || course.name.toLower().contains(q) || course.term.value_or(QString()).toLower().contains(q))
            result.push_back(course);
    }
    return result;
}

std::vector<MoodleCourse> MoodleCourseSelector::selectableVisible(const std::vector<MoodleCourse> &visible)
{
    std::vector<MoodleCourse> result;
    // Keeps the order of `visible`.
    std::copy_if(visible.begin(), visible.end(), std::back_inserter(result), isAvailable);
    return result;
}

std::set<QString> MoodleCourseSelector::toggle(std::set<QString> selected, const MoodleCourse &course)
{
    // An unavailable course never changes the set, not even to drop an id that is already
    // selected.
    if (!isAvailable(course))
        return selected;
    // erase returns 0 when the id was absent, and then it is inserted; otherwise the erase itself
    // was the toggle.
    if (!selected.erase(course.id))
        selected.insert(course.id);
    return selected;
}

std::set<QString> MoodleCourseSelector::toggleVisible(std::set<QString> selected,
                                                      const std::vector<MoodleCourse> &visible)
{
    std::vector<QString> ids;
    for (const MoodleCourse &course : selectableVisible(visible))
        ids.push_back(course.id);
    // If every selectable course in view is selected, a click clears them all; otherwise it adds
    // the missing ones. Ids outside the view are never touched, and with no selectable course
    // nothing changes.
    const bool allSelected =
        !ids.empty() && std::all_of(ids.begin(), ids.end(), [&](const QString &id) { return selected.count(id) > 0; });
    for (const QString &id : ids) {
        if (allSelected)
            selected.erase(id);
        else
            selected.insert(id);
    }
    return selected;
}

QString MoodleCourseSelector::meta(const MoodleCourse &course)
{
    QStringList parts;
    // A missing or empty term is left out, so the line never starts with a separator.
    if (course.term && !course.term->isEmpty())
        parts.append(*course.term);
    parts.append(isArchived(course) ? QStringLiteral("历史课程 · 仅在勾选后同步")
                                    : QStringLiteral("当前课程 · Teaching 模块"));
    if (!isAvailable(course))
        parts.append(QStringLiteral("Moodle 已不可用"));
    return parts.join(metaSeparator());
}

QString MoodleCourseSelector::bulkTitle(const std::set<QString> &selected, const std::vector<MoodleCourse> &visible)
{
    const std::vector<MoodleCourse> selectable = selectableVisible(visible);
    // This is the same all-selected test that toggleVisible makes, so the title names what a click
    // on the bulk button will do.
    const bool allSelected =
        !selectable.empty() && std::all_of(selectable.begin(), selectable.end(),
                                           [&](const MoodleCourse &course) { return selected.count(course.id) > 0; });
    return allSelected ? QStringLiteral("取消选择当前结果") : QStringLiteral("选择当前结果");
}

MoodleCourseSelector::MoodleCourseSelector(std::vector<MoodleCourse> courses, std::set<QString> selected,
                                           std::function<void()> onRefresh, bool isRefreshing, QWidget *parent)
    : QWidget(parent)
    , m_courses(std::move(courses))
    , m_selected(std::move(selected))
    , m_onRefresh(std::move(onRefresh))
    , m_refreshing(isRefreshing)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    m_search = new OutlinedSearchField(QStringLiteral("搜索课程名称"), QStringLiteral("magnifyingglass"));
    top->addWidget(m_search, 1, Qt::AlignVCenter);
    auto *tabs = new QHBoxLayout;
    tabs->setSpacing(6);
    m_currentToggle = new PillToggle(QString(), true);
    m_archivedToggle = new PillToggle(QString(), false);
    tabs->addWidget(m_currentToggle, 0, Qt::AlignVCenter);
    tabs->addWidget(m_archivedToggle, 0, Qt::AlignVCenter);
    top->addLayout(tabs);
    // The refresh button exists only when there is an action; otherwise m_refresh stays null and
    // setRefreshing only records the flag.
    if (m_onRefresh) {
        m_refresh = new PillButton(QString(), QStringLiteral("arrow.clockwise"), PillButton::Style::Soft,
                                   PillButton::Size::Compact);
        m_refresh->setToolTip(QStringLiteral("从 Moodle 重新读取课程目录"));
        top->addWidget(m_refresh, 0, Qt::AlignVCenter);
        connect(m_refresh, &QAbstractButton::clicked, this, [this] {
            if (m_onRefresh)
                m_onRefresh();
        });
    }
    column->addLayout(top);

    auto *summaryRow = new QHBoxLayout;
    // The summary starts from the size of the initial selection; refreshSelection keeps it in step
    // afterwards.
    m_summary = new MoodleSelectionSummary(qsizetype(m_selected.size()));
    summaryRow->addWidget(m_summary, 0, Qt::AlignVCenter);
    summaryRow->addStretch(1);
    m_bulk = new MoodleTextButton(QString());
    summaryRow->addWidget(m_bulk, 0, Qt::AlignVCenter);
    column->addLayout(summaryRow);

    m_empty = new EmptyState(QStringLiteral("没有匹配的课程"), QString());
    column->addWidget(m_empty);
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(3);
    column->addWidget(m_list);

    // Text equal to the stored query is ignored, which also keeps setQuery's own setText from
    // rebuilding the list a second time.
    connect(m_search, &PillTextField::textChanged, this, [this](const QString &text) {
        if (text == m_query)
            return;
        m_query = text;
        refreshList();
    });
    connect(m_currentToggle, &QAbstractButton::clicked, this, [this] { setTab(Tab::Current); });
    connect(m_archivedToggle, &QAbstractButton::clicked, this, [this] { setTab(Tab::Archived); });
    connect(m_bulk, &QAbstractButton::clicked, this, &MoodleCourseSelector::userToggleVisible);

    // The initial state runs through the same steps as later changes: the refresh label, then the
    // tab labels, then the rows and the selection.
    setRefreshing(isRefreshing);
    refreshTabs();
    refreshList();
}

void MoodleCourseSelector::setCourses(std::vector<MoodleCourse> courses)
{
    // The search text and the tab stay; the tab labels are recounted and the rows rebuilt against
    // them.
    m_courses = std::move(courses);
    refreshTabs();
    refreshList();
}

void MoodleCourseSelector::setSelected(std::set<QString> selected)
{
    m_selected = std::move(selected);
    // Stores the host's set without emitting, then updates the summary, the bulk button and the
    // rows.
    refreshSelection();
}

void MoodleCourseSelector::setRefreshing(bool refreshing)
{
    m_refreshing = refreshing;
    if (!m_refresh)
        return;
    m_refresh->setTitle(refreshing ? QStringLiteral("正在读取") : QStringLiteral("重新读取"));
    m_refresh->setLoading(refreshing);
}

void MoodleCourseSelector::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    // m_query is already set here, so the field's textChanged handler sees no change and returns
    // early.
    m_search->setText(query);
    refreshList();
}

void MoodleCourseSelector::setTab(Tab tab)
{
    // Picking the tab already shown does nothing, so a click on the active toggle causes no
    // rebuild.
    if (tab == m_tab)
        return;
    m_tab = tab;
    refreshTabs();
    refreshList();
}

void MoodleCourseSelector::userToggle(const MoodleCourse &course)
{
    applyUserSelection(toggle(m_selected, course));
}

void MoodleCourseSelector::userToggleVisible()
{
    applyUserSelection(toggleVisible(m_selected, m_visible));
}

// An unchanged set, as from clicking an unavailable course, is not emitted.
void MoodleCourseSelector::applyUserSelection(std::set<QString> selected)
{
    if (selected == m_selected)
        return;
    m_selected = std::move(selected);
    refreshSelection();
    // A copy: a host that answers with setSelected() must not change what later receivers read.
    const std::set<QString> announced = m_selected;
    Q_EMIT selectedChanged(announced);
}

void MoodleCourseSelector::refreshTabs()
{
    const qsizetype current = currentCount(m_courses);
    // Every course that is not current counts as archived, so the two tab counts always add up to
    // the total.
    const qsizetype archived = qsizetype(m_courses.size()) - current;
    m_currentToggle->setLabel(tabRawValue(Tab::Current) + u' ' + QString::number(current));
    m_archivedToggle->setLabel(tabRawValue(Tab::Archived) + u' ' + QString::number(archived));
    // Both toggles are set each time, so exactly one shows as on.
    m_currentToggle->setOn(m_tab == Tab::Current);
    m_archivedToggle->setOn(m_tab == Tab::Archived);
}

void MoodleCourseSelector::refreshList()
{
    // The visible list is recomputed first; the rows, the bulk title and its enablement all read
    // it.
    m_visible = visible(m_courses, m_query, m_tab);

    // Rows are identified by course id: a course still in view keeps its row (and its hover and
    // fade), a course gone from view loses it.
    std::multimap<QString, MoodleCourseRow *> previous;
    // A multimap, so that courses sharing an id can each reuse their own row.
    for (MoodleCourseRow *row : m_rows)
        previous.emplace(row->course().id, row);
    std::vector<MoodleCourseRow *> rows;
    rows.reserve(m_visible.size());
    for (const MoodleCourse &course : m_visible) {
        MoodleCourseRow *row = nullptr;
        if (auto found = previous.find(course.id); found != previous.end()) {
            row = found->second;
            previous.erase(found);
            // The id matches, but the course data may differ, so the row takes the new copy.
            row->setCourse(course);
        } else {
            // A new row starts out already matching the selection.
            row = new MoodleCourseRow(course, m_selected.count(course.id) > 0, {});
            // The click passes the row's current course, read at click time, so data from a later
            // setCourse is used.
            row->setAction([this, row] { userToggle(row->course()); });
        }
        rows.push_back(row);
    }
    // Rows whose ids left the view are handed to discardWidget.
    for (auto &[id, row] : previous)
        discardWidget(row);
    // Every kept and new row is removed before being re-added, so the layout order follows
    // m_visible and a kept row does not stay at its old position.
    for (MoodleCourseRow *row : rows)
        m_listLayout->removeWidget(row);
    for (MoodleCourseRow *row : rows)
        m_listLayout->addWidget(row);
    m_rows = std::move(rows);
    // A child added to a widget that is already shown stays hidden until it is shown, so every row
    // is shown explicitly.
    for (MoodleCourseRow *row : m_rows)
        row->show();

    const bool nothing = m_visible.empty();
    // The hint tells an empty catalogue apart from a filter that hides every course.
    m_empty->setDetail(m_courses.empty() ? QStringLiteral("点击重新读取，从 Moodle 更新课程列表。")
                                         : QStringLiteral("请清除搜索词，或切换“进行中 / 已归档”筛选。"));
    m_empty->setVisible(nothing);
    m_list->setVisible(!nothing);
    // A new visible set changes the bulk title and its enablement, so the selection is refreshed
    // last.
    refreshSelection();
}

void MoodleCourseSelector::refreshSelection()
{
    m_summary->setCount(qsizetype(m_selected.size()));
    m_bulk->setTitle(bulkTitle(m_selected, m_visible));
    // Disabled when nothing in view can be selected.
    m_bulk->setEnabled(!selectableVisible(m_visible).empty());
    // Each row follows the set; only rows whose state actually changes repaint.
    for (MoodleCourseRow *row : m_rows)
        row->setOn(m_selected.count(row->course().id) > 0);
}

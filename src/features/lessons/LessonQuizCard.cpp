/*
 * Draws one quiz item as a card: the prompt with an optional counter, one button row per option,
 * then error, sending, verdict and review-note lines. The card decides no answers itself;
 * setState() stores the caller's State, and render() derives every option's look from it through
 * optionLook(), shows or hides the lines, and fills the verdict from the result. Each OptionRow
 * owns a fade that eases its colours between plain and highlighted when that flag flips. A click
 * goes back through the PickHandler with the option's index.
 */
#include "features/lessons/LessonQuizCard.h"

#include "design/ActivitySpinner.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicIcon.h"
#include "design/OrganicShadow.h"
#include "design/PlainLabel.h"
#include "design/SpacedText.h"
#include "design/text/PlainDocument.h"
#include "design/text/SelectableText.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

#include "design/OrganicMotion.h"

namespace {

constexpr qreal cardRadius = 30;
constexpr qreal optionRadius = 22;
// Length of an option's highlight fade, in milliseconds.
constexpr int highlightMs = 200;

struct OptionColors
{
    QColor fill;
    QColor stroke;
};

// Chooses the colour pair: highlighted and right gives sage, highlighted alone gives accent,
// anything else plain. Because a chosen option is highlighted, a wrong pick shows accent while the
// right answer shows sage.
OptionColors colorsFor(const LessonQuizCard::OptionLook &look)
{
    if (look.highlighted && look.right)
        return {Organic::sage200, Organic::accent2};
    if (look.highlighted)
        return {Organic::accent200, Organic::accent};
    return {Organic::bg, Organic::neutral200};
}

// The letter in its circle.
class OptionBadge : public QWidget
{
public:
    explicit OptionBadge(const QString &letter)
        : m_letter(letter)
    {
        setFixedSize(28, 28);
    }
    // Called on each fade step and look change, so the circle follows the row's stroke colour.
    void setColors(const QColor &circle, const QColor &ink)
    {
        m_circle = circle;
        m_ink = ink;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_circle);
        painter.drawEllipse(QRectF(rect()));
        painter.setPen(m_ink);
        painter.setFont(OrganicFont::fixedHeading(12.5));
        painter.drawText(rect(), Qt::AlignCenter, m_letter);
    }

private:
    QString m_letter;
    QColor m_circle;
    QColor m_ink;
};

// One option: the whole rounded rectangle is the button. Its look eases between plain and
// highlighted.
class OptionRow : public QAbstractButton
{
public:
    OptionRow(qint64 index, const QString &label)
        : m_badge(new OptionBadge(LessonQuizCard::letter(index)))
        , m_text(plainLabel(label, OrganicFont::body(14, QFont::DemiBold), Organic::text, true))
        , m_mark(new QLabel)
        , m_fade(new QVariantAnimation(this))
    {
        setText(label);
        // The letter prefixes the accessible name, so option 1 labelled "x" reads "B：x".
        setAccessibleName(LessonQuizCard::letter(index) + QStringLiteral("：") + label);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 14, 16, 14);
        row->setSpacing(12);
        row->addWidget(m_badge, 0, Qt::AlignVCenter);
        row->addWidget(m_text, 1);
        row->addWidget(m_mark, 0, Qt::AlignVCenter);
        // The children let mouse events through, so a press anywhere on the row goes to the
        // button.
        for (QWidget *child :
             {static_cast<QWidget *>(m_badge), static_cast<QWidget *>(m_text), static_cast<QWidget *>(m_mark)})
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Hidden until a result reveals a mark.
        m_mark->hide();
        m_fade->setDuration(highlightMs);
        m_fade->setEasingCurve(OrganicMotion::easeOut());
        // Each fade step stores the eased value in m_shown, then repaints both the badge and the
        // row.
        connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_shown = value.toReal();
            paintBadge();
            update();
        });
    }

    void setLook(const LessonQuizCard::OptionLook &look)
    {
        const bool wasHighlighted = m_look.highlighted;
        m_look = look;
        setEnabled(!look.disabled);
        // The right option gets a checkmark and a chosen wrong one an xmark; a chosen option that
        // is also right gets the checkmark, since that branch is tested first.
        if (look.revealed && look.right)
            setMark(QStringLiteral("checkmark"), Organic::sage700);
        else if (look.revealed && look.chosen)
            setMark(QStringLiteral("xmark"), Organic::accent700);
        else
            m_mark->hide();
        const qreal target = look.highlighted ? 1 : 0;
        // Fades only when the highlight flips on a visible row; otherwise the value snaps to the
        // target, unless a fade is still running, which is left to finish.
        if (wasHighlighted != look.highlighted && isVisible()) {
            m_fade->stop();
            // Starts from the current value, so a reversal midway eases back from where the colour
            // is.
            m_fade->setStartValue(m_shown);
            m_fade->setEndValue(target);
            m_fade->start();
        } else if (m_fade->state() != QAbstractAnimation::Running) {
            m_shown = target;
        }
        paintBadge();
        update();
    }
    const LessonQuizCard::OptionLook &look() const { return m_look; }
    // Empty while the mark is hidden.
    QString markSymbol() const { return m_mark->isVisibleTo(this) ? m_markSymbol : QString(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const OptionColors colors = shownColors();
        // Inset by one pixel, so the 2 px stroke stays inside the widget.
        const QRectF shape = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath path;
        path.addRoundedRect(shape, optionRadius, optionRadius);
        painter.fillPath(path, colors.fill);
        painter.setPen(QPen(colors.stroke, 2));
        painter.drawPath(path);
    }
    // The whole rectangle, corners included, counts as a hit.
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }

private:
    // m_shown is the weight between the plain pair and the lit pair. The lit pair keeps the row's
    // right flag, so a right option fades toward sage and any other toward accent.
    OptionColors shownColors() const
    {
        const OptionColors plain = colorsFor({});
        const OptionColors lit = colorsFor(LessonQuizCard::OptionLook{.right = m_look.right, .highlighted = true});
        return {Organic::mix(plain.fill, lit.fill, m_shown), Organic::mix(plain.stroke, lit.stroke, m_shown)};
    }
    void paintBadge()
    {
        // The circle fades with the stroke, while the ink switches at once: white on a highlighted
        // row, neutral on a plain one.
        m_badge->setColors(shownColors().stroke, m_look.highlighted ? QColor(Qt::white) : Organic::neutral700);
    }
    void setMark(const QString &symbol, const QColor &color)
    {
        m_markSymbol = symbol;
        // The 12 px icon is rendered for the widget's device pixel ratio.
        m_mark->setPixmap(OrganicIcon::pixmap(symbol, 12, color, devicePixelRatioF()));
        m_mark->show();
    }

    OptionBadge *m_badge;
    QLabel *m_text;
    QLabel *m_mark;
    QString m_markSymbol;
    QVariantAnimation *m_fade;
    LessonQuizCard::OptionLook m_look;
    qreal m_shown = 0;
};

// The card's ground: the light tint, rounded, with the small shadow.
class CardGround : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The shape is inset by the shadow's margins to leave the shadow room inside the widget;
        // the card's column adds the same margins in the constructor.
        const QMargins room = OrganicShadow::margins(Organic::shadowSm);
        const QRectF shape = QRectF(rect()).marginsRemoved(room);
        OrganicShadow::paint(painter, shape, cardRadius, Organic::shadowSm);
        QPainterPath path;
        path.addRoundedRect(shape, cardRadius, cardRadius);
        painter.fillPath(path, Organic::neutral100);
    }
};

// Wraps the widget below a top margin. render() shows or hides this box through parentWidget(), so
// the gap disappears with its content.
QWidget *spaced(QWidget *inner, int top)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, top, 0, 0);
    layout->addWidget(inner);
    return box;
}

} // namespace

LessonQuizCard::LessonQuizCard(const QuizItem &item, int index, int total, PickHandler onPick, QWidget *parent)
    : QWidget(parent)
    , m_item(item)
    , m_onPick(std::move(onPick))
    , m_error(new SpacedText(QString(), OrganicFont::body(13, QFont::DemiBold), Organic::accent700, 3))
    , m_sending(new QWidget)
    , m_verdict(new SpacedText(QString(), OrganicFont::body(13, QFont::DemiBold), Organic::sage700, 5))
    , m_note(plainLabel(QString(), OrganicFont::body(12), Organic::neutral600, true))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *ground = new CardGround;
    outer->addWidget(ground);
    auto *column = new QVBoxLayout(ground);
    const QMargins room = OrganicShadow::margins(Organic::shadowSm);
    // The content starts 24 px inside the painted card, beyond the shadow's room.
    column->setContentsMargins(room + QMargins(24, 24, 24, 24));
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->setContentsMargins(0, 0, 0, 16);
    const QFont promptFont = OrganicFont::body(16, QFont::Bold);
    auto *prompt = new SelectableText(*plainDocument(item.prompt, promptFont, Organic::text, 4));
    prompt->setObjectName(QStringLiteral("quizPrompt"));
    // The counter appears only with two or more items and shows the index as given: item 2 of 5
    // reads "2/5".
    if (total >= 2) {
        QLabel *counter = plainLabel(QString::number(index) + u'/' + QString::number(total),
                                     OrganicFont::fixedHeading(12.5), Organic::accent700);
        counter->setObjectName(QStringLiteral("quizCounter"));
        // On the prompt's first baseline: the smaller face starts lower by the difference of ascents.
        const int drop = QFontMetrics(promptFont).ascent() - counter->fontMetrics().ascent();
        counter->setContentsMargins(0, std::max(0, drop), 0, 0);
        header->addWidget(counter, 0, Qt::AlignTop);
    }
    header->addWidget(prompt, 1);
    column->addLayout(header);

    // An item without options builds no rows.
    const std::vector<QString> options = item.options.value_or(std::vector<QString>{});
    for (std::size_t i = 0; i < options.size(); ++i) {
        auto *row = new OptionRow(qint64(i), options[i]);
        // The index is captured by value, and the look is checked against the state at the time of
        // the click.
        connect(row, &QAbstractButton::clicked, this, [this, i] {
            // A disabled option takes no click; the button's own state says the same.
            if (!optionLook(qint64(i), m_state).disabled && m_onPick)
                m_onPick(qint64(i));
        });
        m_options.push_back(row);
        column->addWidget(row);
        column->addSpacing(9);
    }

    column->addWidget(spaced(m_error, 10));
    auto *sendingRow = new QHBoxLayout(m_sending);
    sendingRow->setContentsMargins(0, 10, 0, 0);
    sendingRow->setSpacing(8);
    sendingRow->addWidget(new ActivitySpinner(14, Organic::neutral600));
    sendingRow->addWidget(
        plainLabel(QStringLiteral("正在提交答案…"), OrganicFont::body(12, QFont::DemiBold), Organic::neutral600));
    sendingRow->addStretch(1);
    column->addWidget(m_sending);
    column->addWidget(spaced(m_verdict, 14));
    column->addWidget(spaced(m_note, 5));
    // Must come after the spaced() wrappers exist, because render() toggles their visibility
    // through parentWidget().
    render();
}

QString LessonQuizCard::letter(qint64 index)
{
    // Indices 0 to 25 map to A to Z, so 2 gives "C"; any other index gives its 1-based number, so
    // 26 gives "27".
    if (index >= 0 && index <= 25)
        return QString(QChar(char16_t(u'A' + index)));
    return QString::number(index + 1);
}

QString LessonQuizCard::feedback(const AttemptResult &result)
{
    // The verdict mark comes first; the explanation is added only when it is not empty, and the
    // schedule reason only for a correct answer.
    QString text = result.correct ? QStringLiteral("✓ 正确。") : QStringLiteral("✗ 再想想。");
    if (result.explanation && !result.explanation->isEmpty())
        text += *result.explanation;
    if (result.correct && result.knowledgePoint && !result.knowledgePoint->scheduleReason.isEmpty())
        text += u' ' + result.knowledgePoint->scheduleReason;
    return text;
}

QString LessonQuizCard::reviewNote(const AttemptResult &result, const QString &knowledgePointId)
{
    // Uses the knowledge point's title from the result, or the item's own id when the result has
    // none.
    const QString name = result.knowledgePoint ? result.knowledgePoint->title : knowledgePointId;
    return QStringLiteral("知识点 ") + name + QStringLiteral(" 已加入复习计划。");
}

LessonQuizCard::OptionLook LessonQuizCard::optionLook(qint64 index, const State &state)
{
    OptionLook look;
    // A value names this option when it is present and its integer equals the index.
    const auto names = [index](const std::optional<JSONValue> &value) { return value && value->intValue() == index; };
    // Example: picked 1, answer 1, correct answer 2. Option 1 is chosen but not right, so it shows
    // accent with an xmark. Option 2 is right, so it shows sage with a checkmark. Option 0 stays
    // plain. All three are disabled.
    look.chosen = state.picked == index || (state.result && names(state.result->answer));
    look.revealed = state.result.has_value();
    look.right = look.revealed && names(state.result->correctAnswer);
    look.highlighted = look.chosen || (look.revealed && look.right);
    // A revealed result or a pending submission blocks every option.
    look.disabled = look.revealed || state.isSubmitting;
    return look;
}

QColor LessonQuizCard::optionFill(const OptionLook &look)
{
    return colorsFor(look).fill;
}

QColor LessonQuizCard::optionStroke(const OptionLook &look)
{
    return colorsFor(look).stroke;
}

QString LessonQuizCard::optionMark(int index) const
{
    // Each button in m_options is an OptionRow; an index out of range gets an empty mark.
    const auto *row = static_cast<const OptionRow *>(optionButton(index));
    return row ? row->markSymbol() : QString();
}

QAbstractButton *LessonQuizCard::optionButton(int index) const
{
    return index >= 0 && index < optionCount() ? m_options[std::size_t(index)] : nullptr;
}

void LessonQuizCard::setState(const State &state)
{
    m_state = state;
    render();
}

void LessonQuizCard::render()
{
    // Every row's look is recomputed from the whole state on each render.
    for (std::size_t i = 0; i < m_options.size(); ++i)
        static_cast<OptionRow *>(m_options[i])->setLook(optionLook(qint64(i), m_state));

    m_error->setText(m_state.errorMessage.value_or(QString()));
    // The error line shows whenever a message is present, even an empty one.
    m_error->parentWidget()->setVisible(m_state.errorMessage.has_value());
    m_sending->setVisible(m_state.isSubmitting);

    const bool answered = m_state.result.has_value();
    m_verdict->parentWidget()->setVisible(answered);
    // The note appears only for a wrong answer; the short-circuit keeps result from being read
    // when there is none.
    m_note->parentWidget()->setVisible(answered && !m_state.result->correct);
    // Without a result, the verdict and the note keep their earlier text, but their boxes stay
    // hidden.
    if (!answered)
        return;
    m_verdict->setText(feedback(*m_state.result));
    m_verdict->setColor(m_state.result->correct ? Organic::sage700 : Organic::accent700);
    m_note->setText(reviewNote(*m_state.result, m_item.knowledgePointId));
}

/*
 * Lays out one lesson as a vertical stack of blocks, which the constructor adds in reading order,
 * and keeps the store-dependent parts current through refresh(). refresh() rewrites the progress
 * figure, rebuilds the footer only when the outline's lesson ids change, and recolours the
 * assistant toggle. Every add-to-notebook path, both the button under the introduction and each
 * section's handler, ends in addSelectionOrText, which hands the passage and course to
 * LessonAPI::appendQuote. The reader struct is the only link back to the screen: the store, the
 * shell's toasts, the selection and the overlay all come through it.
 */
#include "features/lessons/LessonArticle.h"
#include "app/MediaLinks.h"
#include "app/ShellStore.h"

#include "design/Discard.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/PillButton.h"
#include "design/PlainLabel.h"
#include "design/RoundIconButton.h"
#include "design/Tag.h"
#include "design/text/PlainDocument.h"
#include "design/text/Prose.h"
#include "design/text/SelectableText.h"
#include "features/lessons/LessonAPI.h"
#include "features/lessons/LessonQuizSection.h"
#include "features/lessons/LessonSectionList.h"
#include "features/lessons/LessonStore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// This is the corner radius of the key concept card; the clip path, and so the fill and the
// circle, follow it.
constexpr int keyConceptRadius = 32;

// The first knowledge point on the accent colour, with a pale circle cut by the lower right
// corner.
class KeyConceptCard : public QWidget
{
public:
    // The card shows the explanation when there is one, else the title, both as visible text and
    // as the accessible name.
    explicit KeyConceptCard(const KnowledgePoint &point)
    {
        setObjectName(QStringLiteral("keyConcept"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(26, 26, 26, 26);
        layout->setSpacing(11);
        QFont captionFont = OrganicFont::body(11.5, QFont::Bold);
        captionFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
        layout->addWidget(plainLabel(QStringLiteral("关键知识点"), captionFont, QColor(255, 255, 255, 217)));
        layout->addWidget(new SelectableText(
            *plainDocument(point.explanation.value_or(point.title), OrganicFont::heading(23), Qt::white, 7)));
        setAccessibleName(QStringLiteral("关键知识点 ") + point.explanation.value_or(point.title));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), keyConceptRadius, keyConceptRadius);
        // The clip keeps the square fill and the circle inside the rounded corners.
        painter.setClipPath(card);
        painter.fillRect(rect(), Organic::accent);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 31));
        // The circle is centred 31 px left of the right edge and 15 px above the bottom, with
        // radius 75, so most of it falls outside the card and is cut by the clip, leaving an arc
        // in the corner.
        painter.drawEllipse(QPointF(width() - 31, height() - 15), 75, 75);
    }
};

// Puts the widget at the left of a row whose stretch takes the spare width, so the widget keeps
// its own width.
QHBoxLayout *leadingRow(QWidget *widget)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(widget);
    row->addStretch(1);
    return row;
}

} // namespace

// refresh() must come after addHeader and addFooter, since it writes m_progress and fills
// m_footerSlot. Its first run always builds the footer, because no outline has been recorded yet.
LessonArticle::LessonArticle(const Lesson &lesson, LessonReader reader, QWidget *parent)
    : QWidget(parent)
    , m_lesson(lesson)
    , m_reader(std::move(reader))
{
    setObjectName(QStringLiteral("lessonArticleBody"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    addHeader(layout);
    addTitle(layout);
    addIntroduction(layout);
    addNotebookButton(layout);
    addSections(layout);
    addKeyConcept(layout);
    addQuiz(layout);
    addFooter(layout);
    layout->addStretch(1);
    refresh();
}

QString LessonArticle::sourceKind(const QString &name)
{
    // Splits on every dot and drops empty pieces. So "notes.v2.pptx" gives PPTX, a bare "pdf" with
    // no dot also gives PDF, and "" or "..." leave no piece and give 课件.
    const QStringList pieces = name.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    const QString last = pieces.isEmpty() ? QString() : pieces.last().toUpper();
    if (last == QStringLiteral("PDF") || last == QStringLiteral("PPT") || last == QStringLiteral("PPTX"))
        return last;
    return QStringLiteral("课件");
}

qint64 LessonArticle::knowledgePointCount(const Lesson &lesson)
{
    // A list that is present counts even when empty: an empty list gives 0, and the quiz is not
    // consulted.
    if (lesson.knowledgePoints)
        return qint64(lesson.knowledgePoints->size());
    if (lesson.quiz)
        return qint64(lesson.quiz->size());
    return 0;
}

void LessonArticle::addHeader(QVBoxLayout *layout)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 16);
    row->setSpacing(9);
    // A lesson without a duration shows 15 minutes.
    row->addWidget(
        new Tag(QString::number(m_lesson.durationMin.value_or(15)) + QStringLiteral(" 分钟阅读"), Tag::Tone::Accent));
    row->addWidget(
        new Tag(QString::number(knowledgePointCount(m_lesson)) + QStringLiteral(" 个知识点"), Tag::Tone::Sage));
    // The source tag appears only for a non-empty source name.
    if (m_lesson.sourceName && !m_lesson.sourceName->isEmpty())
        row->addWidget(new Tag(sourceKind(*m_lesson.sourceName) + QStringLiteral(" 来自 Moodle"), Tag::Tone::Neutral));
    row->addStretch(1);
    m_progress = plainLabel(QString(), OrganicFont::fixedHeading(16), Organic::accent700);
    m_progress->setObjectName(QStringLiteral("lessonProgress"));
    row->addWidget(m_progress);
    m_toggle = new RoundIconButton(QStringLiteral("sparkles"), Organic::accent2, Qt::white, 34, Organic::shadowSm,
                                   QStringLiteral("打开 Orvane Intelligence"));
    m_toggle->setObjectName(QStringLiteral("assistantToggle"));
    // The click only asks the reader to flip the overlay; the toggle's colour changes only when
    // updateToggle() runs.
    connect(m_toggle, &QAbstractButton::clicked, this, [this] { m_reader.togglePanelOverlay(); });
    // m_narrow is still false here, so the toggle starts hidden until setNarrow(true).
    m_toggle->setVisible(m_narrow);
    row->addWidget(m_toggle);
    layout->addLayout(row);
}

void LessonArticle::addTitle(QVBoxLayout *layout)
{
    auto *title = new SelectableText(*plainDocument(m_lesson.title, OrganicFont::heading(40), Organic::text, 4));
    title->setObjectName(QStringLiteral("lessonTitle"));
    layout->addWidget(title);
}

SelectableText *LessonArticle::selectableProse(const QString &text, qreal size)
{
    const std::unique_ptr<QTextDocument> rendered = Prose::render(text, size, Organic::neutral800);
    return new SelectableText(*rendered, m_reader.select);
}

void LessonArticle::addIntroduction(QVBoxLayout *layout)
{
    // The summary is tested as it came: one of only blanks is still shown.
    if (m_lesson.summary && !m_lesson.summary->isEmpty()) {
        layout->addSpacing(18);
        m_summary = selectableProse(*m_lesson.summary, 17);
        m_summary->setObjectName(QStringLiteral("lessonSummary"));
        layout->addWidget(m_summary);
        layout->addSpacing(14);
        return;
    }
    // Without a summary, the placeholder shows when the content, its sections list or the list's
    // entries are missing; with sections, only a small gap separates the title from the notebook
    // button.
    const bool noSections = !m_lesson.content || !m_lesson.content->sections || m_lesson.content->sections->empty();
    if (noSections) {
        layout->addSpacing(18);
        layout->addWidget(
            plainLabel(QStringLiteral("这一节还没有正文内容。"), OrganicFont::body(17), Organic::neutral800, true));
        layout->addSpacing(14);
        return;
    }
    layout->addSpacing(14);
}

void LessonArticle::addNotebookButton(QVBoxLayout *layout)
{
    m_notebookButton = new PillButton(QStringLiteral("＋ 加入科目笔记"), std::nullopt, PillButton::Style::Ink,
                                      PillButton::Size::Compact);
    m_notebookButton->setToolTip(QStringLiteral("把选中的正文（或本节导语）加入科目笔记"));
    // The fallback is taken once, at build time. A missing summary becomes an empty fallback, so a
    // click with no selection sends nothing and appendQuote shows its select-first toast.
    const QString fallback = m_lesson.summary.value_or(QString());
    const QString courseId = m_lesson.courseId;
    connect(m_notebookButton, &QAbstractButton::clicked, this,
            [this, fallback, courseId] { addSelectionOrText(fallback, courseId); });
    QHBoxLayout *row = leadingRow(m_notebookButton);
    row->setContentsMargins(0, 0, 0, 24);
    layout->addLayout(row);
}

void LessonArticle::addSections(QVBoxLayout *layout)
{
    const QString courseId = m_lesson.courseId;
    // Sections report selections through the reader and send their own fallback passage through
    // addSelectionOrText with this lesson's course.
    const LessonSectionHandlers handlers{
        m_reader.select, [this, courseId](const QString &fallback) { addSelectionOrText(fallback, courseId); }};
    layout->addWidget(new LessonSectionList(m_lesson, MediaLinks::figureSource(), handlers));
}

void LessonArticle::addKeyConcept(QVBoxLayout *layout)
{
    if (!m_lesson.knowledgePoints || m_lesson.knowledgePoints->empty())
        return;
    // Only the first knowledge point is turned into a card.
    layout->addWidget(new KeyConceptCard(m_lesson.knowledgePoints->front()));
    layout->addSpacing(28);
}

void LessonArticle::addQuiz(QVBoxLayout *layout)
{
    if (!m_lesson.quiz || m_lesson.quiz->empty())
        return;
    layout->addWidget(new LessonQuizSection(m_lesson, m_reader.store));
}

void LessonArticle::addFooter(QVBoxLayout *layout)
{
    layout->addSpacing(24);
    // The footer sits in its own inner layout so refresh() can clear and refill it without
    // disturbing the blocks above.
    m_footerSlot = new QVBoxLayout;
    m_footerSlot->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_footerSlot);
}

void LessonArticle::refresh()
{
    const qint64 progress = m_reader.store.progress();
    // The store's integer is shown as it is; for example, 40 becomes "40%".
    m_progress->setText(QString::number(progress) + QStringLiteral("%"));
    m_progress->setAccessibleName(QStringLiteral("本课进度 ") + QString::number(progress) + QStringLiteral("%"));

    // The footer follows the outline, which may come after the lesson. Built anew only when the
    // outline changed: a quiz answer must not take the focus of a footer button.
    std::vector<QString> outline;
    for (const Lesson &entry : m_reader.store.outline())
        outline.push_back(entry.id);
    // The first call finds no recorded outline and builds the footer; later calls rebuild it only
    // when the ids, or their order, differ.
    if (!m_footerOutline || *m_footerOutline != outline) {
        m_footerOutline = std::move(outline);
        clearLayout(m_footerSlot);
        QWidget *footer = m_reader.footer(m_lesson);
        m_footerSlot->addWidget(footer);
        footer->show(); // at once, not from the event loop
    }
    updateToggle();
}

void LessonArticle::setNarrow(bool narrow)
{
    m_narrow = narrow;
    // Changing visibility does not recolour the toggle, so the background and tooltip are brought
    // up to date as well.
    m_toggle->setVisible(narrow);
    updateToggle();
}

void LessonArticle::updateToggle()
{
    const bool open = m_reader.panelOverlayVisible();
    // When open, the toggle uses the dark text colour with the "收起" tooltip; when closed, it uses
    // the accent with "打开".
    m_toggle->setBackground(open ? Organic::text : Organic::accent2);
    m_toggle->setToolTip(open ? QStringLiteral("收起 Orvane Intelligence")
                              : QStringLiteral("打开 Orvane Intelligence"));
}

void LessonArticle::addSelectionOrText(const QString &fallback, const QString &courseId)
{
    // Only the selection is trimmed here; a fallback goes on untouched, and appendQuote trims and
    // checks it.
    const QString selected = m_reader.selection().trimmed();
    const QString passage = selected.isEmpty() ? fallback : selected;
    std::optional<QString> courseName;
    // With no course loaded in the store, the name stays empty and the toast uses its generic
    // wording.
    if (const std::optional<Course> &course = m_reader.store.course())
        courseName = course->name;
    // Its own task: nothing of this article is touched once it is under way.
    LessonAPI::appendQuote(passage, courseId, courseName, m_reader.shell.toasts());
}

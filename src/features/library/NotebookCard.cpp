/*
 * Builds a clickable card for one notebook: a painted course tile and an optional code badge on
 * top, then the title, a meta line, and a footer with the course name and an open cue. The
 * constructor lays out empty widgets and then calls setNotebook, which fills every text, and the
 * same call refreshes an existing card later. The tooltip and accessible name are rebuilt from the
 * title on each fill.
 */
#include "features/library/NotebookCard.h"

#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicIcon.h"
#include "design/PlainLabel.h"
#include "design/text/ClampedText.h"
#include "support/OrvaneDate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

// The course's square: its strong colour, a light disc off its corner, the notebook symbol.
class NotebookTile : public QWidget
{
public:
    explicit NotebookTile(const QColor &fill, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_fill(fill)
    {
        // A size of 52 keeps the 20 px symbol centred at offset 16: (52 - 20) / 2 = 16.
        setFixedSize(52, 52);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath square;
        square.addRoundedRect(QRectF(rect()), 18, 18);
        painter.fillPath(square, m_fill);
        // Clipping to the rounded square cuts off whatever part of the disc spills past the tile's
        // corner.
        painter.setClipPath(square);
        QColor disc = Qt::white;
        disc.setAlphaF(0.18);
        painter.setPen(Qt::NoPen);
        painter.setBrush(disc);
        // The disc's centre sits 16 right of and 16 above the tile's centre (26, 26), at (42, 10),
        // with radius 20, so its rectangle starts at (22, -14) and its upper right part is
        // clipped.
        painter.drawEllipse(QRectF(26 + 16 - 20, 26 - 16 - 20, 40, 40));
        const QPixmap symbol =
            OrganicIcon::pixmap(QStringLiteral("book.pages.fill"), 20, Qt::white, devicePixelRatioF());
        painter.drawPixmap(QPointF(16, 16), symbol);
    }

private:
    QColor m_fill;
};

} // namespace

NotebookCard::NotebookCard(const Notebook &notebook, const SubjectTone &tone, const QDateTime &now,
                           std::function<void()> open, QWidget *parent)
    : CardButton(Organic::neutral100, 32, QMargins(22, 22, 22, 22), Organic::Shadow::none(), parent)
    , m_notebook(notebook)
    , m_tone(tone)
{
    // An empty function is not connected, so the card then clicks without effect.
    if (open)
        connect(this, &CardButton::clicked, this, std::move(open));
    setHoverLift(true);
    setFocusPolicy(Qt::StrongFocus);

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(new NotebookTile(tone.fill), 0, Qt::AlignTop);
    top->addStretch(1);
    m_badge = plainLabel(QString(), OrganicFont::fixedHeading(12), tone.softInk);
    QFont badgeFont = m_badge->font();
    badgeFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.6);
    m_badge->setFont(badgeFont);
    m_badge->setObjectName(QStringLiteral("notebookCode"));
    m_badge->setContentsMargins(11, 6, 11, 6);
    m_badge->setStyleSheet(QStringLiteral("background:%1;border-radius:%2px;")
                               .arg(tone.soft.name())
                               .arg((m_badge->fontMetrics().height() + 12) / 2));
    top->addWidget(m_badge, 0, Qt::AlignTop);
    contentLayout()->addLayout(top);
    contentLayout()->addSpacing(18);

    m_title = new ClampedText(QString(), OrganicFont::heading(22), Organic::text, 2);
    m_title->setObjectName(QStringLiteral("notebookTitle"));
    contentLayout()->addWidget(m_title);
    contentLayout()->addSpacing(6);
    m_meta = plainLabel(QString(), OrganicFont::body(12.5), Organic::neutral600);
    m_meta->setObjectName(QStringLiteral("notebookMeta"));
    contentLayout()->addWidget(m_meta);
    contentLayout()->addSpacing(18);

    auto *footer = new QHBoxLayout;
    footer->setSpacing(8);
    m_course = new ClampedText(QString(), OrganicFont::body(12), Organic::neutral500, 1);
    m_course->setObjectName(QStringLiteral("notebookCourse"));
    footer->addWidget(m_course, 1);
    footer->addWidget(plainLabel(QStringLiteral("打开 →"), OrganicFont::body(12.5, QFont::Bold), Organic::accent700));
    contentLayout()->addLayout(footer);

    setNotebook(notebook, now);
}

void NotebookCard::setNotebook(const Notebook &notebook, const QDateTime &now)
{
    m_notebook = notebook;
    // The badge shows only when the notebook has a course with a non-empty code; otherwise it is
    // hidden rather than left as an empty pill.
    const bool hasCode = notebook.course && !notebook.course->code.isEmpty();
    m_badge->setText(hasCode ? notebook.course->code : QString());
    m_badge->setVisible(hasCode);
    m_title->setText(notebook.title);
    m_meta->setText(metaLine(notebook, now));
    // A notebook without a course falls back to a generic label in the footer.
    m_course->setText(notebook.course ? notebook.course->name : QStringLiteral("科目笔记"));
    describe();
    update();
}

void NotebookCard::describe()
{
    // A tooltip is rich text: the title goes in escaped.
    setToolTip(plainToolTip(QStringLiteral("打开《") + m_notebook.title + QStringLiteral("》")));
    setAccessibleName(QStringLiteral("打开笔记本 ") + m_notebook.title);
}

QString NotebookCard::metaLine(const Notebook &notebook, const QDateTime &now)
{
    QStringList parts;
    // An absent count or date is skipped, but the version always appears; e.g. a count of 1200,
    // version 3 and a date give "1200 字 · v3 · " followed by the relative time.
    if (notebook.characterCount)
        parts << QString::number(*notebook.characterCount) + QStringLiteral(" 字");
    parts << QStringLiteral("v") + QString::number(notebook.version);
    if (notebook.updatedAt)
        parts << OrvaneDate::relative(notebook.updatedAt, now);
    return parts.join(QStringLiteral(" · "));
}

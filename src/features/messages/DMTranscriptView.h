#pragma once

#include "features/messages/DMTranscriptItem.h"

#include <QHash>
#include <QPointer>
#include <QScrollArea>

#include <optional>
#include <utility>
#include <vector>

class QPropertyAnimation;

// The scrolling transcript of one conversation: what stands above the messages (the loading, the
// failure or the empty transcript), then the rows by day, then a bottom anchor.
//
// A conversation may hold thousands of messages, so rows are built only as they come near the
// visible part, and rows far from it go again (unless they hold the focus or a selection); a row
// not built takes the height it had when last built at this width, or an estimate from its text.
// Rows are kept by key across updates: a poll that changes nothing touches no widget, and a
// selection survives. Width changes are laid out once per turn of the event loop, however many
// arrive in it. While the newest message is pinned to the bottom it stays there as rows settle;
// otherwise the first row in view keeps its place when rows above it change height (or, when it
// goes itself, the next one in view). A pinned view also follows a reply state that grows under
// the newest message, which the student is waiting for.
class DMTranscriptView : public QScrollArea
{
    Q_OBJECT

public:
    // The object name of the transcript's last widget, which new messages scroll into view.
    static constexpr const char *bottomAnchor = "dm-bottom";

    explicit DMTranscriptView(QWidget *parent = nullptr);
    ~DMTranscriptView() override;

    // The widest a bubble may be in a transcript `width` wide: (width − 52) × 0.8, at least 200.
    static int bubbleWidth(int width);

    // What showing new rows does to the scroll position besides keeping the first row in view.
    enum class ToEnd {
        Stay, // the row at the top of the view stays where it is
        Jump, // to the end at once
        Ease, // to the end, eased over 0.25 s when motion is on
    };

    // Puts `lead` above the rows in place of the last one (which goes); null for none. The lead
    // on show given again stays, laid out anew (its text changed).
    void setLead(QWidget *lead);
    QWidget *lead() const { return m_lead; }
    void setItems(std::vector<DMTranscriptItem> items, ToEnd toEnd = ToEnd::Stay);

Q_SIGNALS:
    // A reply state's reply or retry button.
    void retryRequested(const QString &messageId);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Row
    {
        DMTranscriptItem item;
        QWidget *widget = nullptr;
        int top = 0;
        int height = 0;
        int measuredAt = -1; // the width `height` was measured at; -1: an estimate
    };

    // The rows in view, the top one first, and how far below the view's top each starts: the first
    // of them that is still there keeps its place, so a row that goes from the top (a reply state,
    // a message the service dropped) leaves the next one where it was.
    struct Anchor
    {
        std::vector<std::pair<QString, int>> rows;
    };

    void easeToEnd();
    QWidget *build(const DMTranscriptItem &item);
    void update(QWidget *widget, const DMTranscriptItem &item);
    int measure(QWidget *widget) const;
    int estimate(const DMTranscriptItem &item) const;
    bool holdsWork(QWidget *widget) const;
    void queueLayout();
    std::optional<Anchor> anchor() const;
    void layOut();
    // Builds the rows in view and lays every row out. `nearEnd`: a pinned view goes no further
    // than a screen above the end, where an ease to the end starts. `margin`: rows this far above
    // and below the view are built too.
    void layOutKeeping(const std::optional<Anchor> &anchor, bool nearEnd = false, int margin = 0);
    // The rows half a screen around the view, built a turn after the view's own.
    void fillMargins();
    int place();

    // What an estimate counts with, from the faces the rows use.
    struct Metrics
    {
        int lineHeight = 0;   // a bubble's line with its spacing
        qreal narrow = 0;     // the advance of a Latin letter, on average
        qreal wide = 0;       // the advance of a Chinese character
        int bubbleChrome = 0; // a bubble's padding, shadow room and time line
        int dayHeight = 0;
    };

    QWidget *m_canvas;
    QWidget *m_anchor;
    QWidget *m_lead = nullptr;
    Metrics m_metrics;
    std::vector<Row> m_rows;
    QHash<QString, std::size_t> m_index;
    int m_width = -1; // the content width the rows were last laid out at
    int m_total = 0;
    bool m_pinned = false;
    bool m_layoutQueued = false;
    bool m_fillQueued = false;
    bool m_layingOut = false;
    QPointer<QPropertyAnimation> m_ease;
};

#pragma once

#include "features/messages/DMTranscriptItem.h"

#include <QScrollArea>

#include <vector>

class KeyedColumn;
class QVBoxLayout;

// The scrolling transcript of one conversation: what stands above the messages (the loading, the
// failure or the empty transcript), then the rows by day, then a bottom anchor. Rows are kept by
// key across updates, so a poll that changes nothing touches no widget and a selection survives.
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

    // Puts `lead` above the rows in place of the last one (which goes); null for none.
    void setLead(QWidget *lead);
    void setItems(std::vector<DMTranscriptItem> items);
    // To the end of the transcript; eased over 0.25 s when `animated` and motion is on.
    void scrollToEnd(bool animated);

Q_SIGNALS:
    // A reply state's reply or retry button.
    void retryRequested(const QString &messageId);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();

    QVBoxLayout *m_box;
    QWidget *m_lead = nullptr;
    KeyedColumn *m_rows;
    std::vector<DMTranscriptItem> m_items;
    bool m_pinned = false;
};

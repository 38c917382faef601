#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// One event of a text/event-stream body.
struct ServerSentEvent
{
    QString event = QStringLiteral("message"); // "message" when no "event:" line named it
    QByteArray data;                           // the "data:" lines joined with "\n", UTF-8

    friend bool operator==(const ServerSentEvent &, const ServerSentEvent &) = default;
};

// Turns the bytes of an event-stream body into events. It knows nothing of the network: the
// caller hands it the body in whatever chunks the transfer delivers, and it returns each event
// as soon as the event is complete.
//
// Lines end at LF, CRLF or a lone CR. Bytes are decoded as UTF-8 only once a whole line is
// there, so a character cut in two by the transfer stays whole. The field rules are deliberately
// narrower than a browser's: only "event:" and "data:" (lower case, with the colon) mean
// anything, both values are trimmed at both ends, and an "event:" line also completes the
// pending event, so a service that never sends blank lines still gets every event through.
class SseParser
{
public:
    // Buffers `chunk` and returns the events completed by the lines it ends.
    std::vector<ServerSentEvent> feed(const QByteArray &chunk);
    // The body has ended: its last, unterminated line counts as a line, and a pending event
    // without a closing blank line is delivered.
    std::vector<ServerSentEvent> finish();
    // Applies one line, without its line break, and returns the events it completes.
    std::vector<ServerSentEvent> feedLine(QString line);

    // The tab and the space separators (Unicode Zs) removed from both ends; line breaks stay.
    static QString trimmed(QStringView text);

    // How many buffered bytes the line search has looked at over the parser's life. A body is
    // scanned once however the transfer cuts it; tests read this to hold the parser to that.
    qint64 bytesScanned() const { return m_bytesScanned; }

private:
    void line(QByteArray bytes, std::vector<ServerSentEvent> &out);
    void applyLine(QString line, std::vector<ServerSentEvent> &out);
    void dispatch(std::vector<ServerSentEvent> &out);

    QByteArray m_buffer;
    qsizetype m_scanned = 0; // the leading bytes of m_buffer already searched for a line break
    qint64 m_bytesScanned = 0;
    QString m_event = QStringLiteral("message");
    QStringList m_data;
};

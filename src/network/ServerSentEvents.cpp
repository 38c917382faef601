#include "network/ServerSentEvents.h"

namespace {

bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

} // namespace

QString SseParser::trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin).toString();
}

std::vector<ServerSentEvent> SseParser::feed(const QByteArray &chunk)
{
    std::vector<ServerSentEvent> out;
    m_buffer += chunk;
    qsizetype start = 0;
    const qsizetype size = m_buffer.size();
    // The search goes on where the last chunk left it: starting over at the pending line's first
    // byte would make a long line that trickles in take time quadratic in its length.
    qsizetype i = m_scanned;
    for (; i < size; ++i) {
        ++m_bytesScanned;
        const char c = m_buffer[i];
        if (c == '\n') {
            line(m_buffer.sliced(start, i - start), out);
            start = i + 1;
        } else if (c == '\r') {
            // Whether this CR is followed by an LF is only known once the next byte is there.
            if (i + 1 == size)
                break;
            line(m_buffer.sliced(start, i - start), out);
            if (m_buffer[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    m_buffer.remove(0, start);
    m_scanned = i - start;
    return out;
}

std::vector<ServerSentEvent> SseParser::finish()
{
    std::vector<ServerSentEvent> out;
    QByteArray rest = std::exchange(m_buffer, {});
    m_scanned = 0;
    if (rest.endsWith('\r'))
        rest.chop(1); // a lone CR at the very end still ended its line
    if (!rest.isEmpty())
        line(std::move(rest), out);
    dispatch(out);
    return out;
}

std::vector<ServerSentEvent> SseParser::feedLine(QString text)
{
    std::vector<ServerSentEvent> out;
    applyLine(std::move(text), out);
    return out;
}

void SseParser::line(QByteArray bytes, std::vector<ServerSentEvent> &out)
{
    applyLine(QString::fromUtf8(bytes), out);
}

void SseParser::applyLine(QString text, std::vector<ServerSentEvent> &out)
{
    // A reader that splits at LF alone leaves the CR of a CRLF in the line; only that one goes.
    if (text.endsWith(u'\r'))
        text.chop(1);
    if (text.isEmpty()) {
        dispatch(out); // a blank line without data keeps the event name for the next data
        return;
    }
    if (text.startsWith(QLatin1String("event:"))) {
        dispatch(out);
        m_event = trimmed(QStringView(text).sliced(6));
        return;
    }
    if (text.startsWith(QLatin1String("data:"))) {
        m_data.append(trimmed(QStringView(text).sliced(5)));
        return;
    }
    // Comments, "id:", "retry:", other fields and fields without a colon carry nothing here.
}

void SseParser::dispatch(std::vector<ServerSentEvent> &out)
{
    if (m_data.isEmpty())
        return;
    out.push_back(ServerSentEvent{m_event, m_data.join(u'\n').toUtf8()});
    m_event = QStringLiteral("message");
    m_data.clear();
}

/*
 * Gives Deadline its wire form: the RecordFields specialization pairs each of its eleven members
 * with a JSON name, and the explicit RecordCoder instantiation compiles that coder in this file.
 */
#include "model/DeadlineRecord.h"

#include "model/CodingInstantiation.h"
#include "model/RecordCoding.h"

// ---------------------------------------------------------------------------------------------
// Wire form

namespace coding {

template<> struct RecordFields<Deadline>
{
    static constexpr auto jsonFields()
    {
        return std::tuple{field("id", &Deadline::id),
                          field("courseId", &Deadline::courseId),
                          field("title", &Deadline::title),
                          field("kind", &Deadline::kind),
                          field("dueAt", &Deadline::dueAt),
                          field("officialStatus", &Deadline::officialStatus),
                          field("personalState", &Deadline::personalState),
                          field("sourceUrl", &Deadline::sourceUrl),
                          field("courseName", &Deadline::courseName),
                          field("courseCode", &Deadline::courseCode),
                          field("isOverdue", &Deadline::isOverdue)};
    }
};
template struct RecordCoder<Deadline>;

} // namespace coding

// Deadline is comparable and decodable both alone and inside a list envelope, but has no
// encodeRecord entry.
ORVANE_RECORD_EQUALITY(Deadline)

// What the service sends on its own.
ORVANE_DECODABLE(Deadline)
ORVANE_DECODABLE(ListEnvelope<Deadline>)

/*
 * Holds the non-template half of the coding rules: record-key conversion between snake and camel
 * case, the scalar coders, the failure helper and the parser every decode starts from. parseJson
 * feeds bytes through a tree builder that counts nesting, so a too-deep text is refused before
 * anything is built. The resulting tree then goes to ConvertedKeys and the coders.
 */
#include "model/JsonCoding.h"

#include <cmath>
#include <limits>

namespace coding {

// For example "avatar_url" and "AVATAR_URL" both give "avatarUrl", "_page_index_" gives
// "_pageIndex_", and "a__b" gives "aB" because empty parts are skipped.
std::string convertFromSnakeCase(std::string_view key)
{
    // Leading and trailing underscores stay; the rest splits at runs of underscores.
    std::size_t first = 0;
    while (first < key.size() && key[first] == '_')
        ++first;
    if (first == key.size())
        return std::string(key);
    std::size_t last = key.size();
    while (last > first && key[last - 1] == '_')
        --last;
    const std::string_view core = key.substr(first, last - first);
    // A key with no inner underscore is kept as is, case included, so "AvatarUrl" stays
    // "AvatarUrl".
    if (core.find('_') == std::string_view::npos)
        return std::string(key);

    std::string out;
    out.reserve(key.size());
    out.append(key.substr(0, first));
    bool firstPart = true;
    std::size_t pos = 0;
    while (pos < core.size()) {
        const std::size_t end = std::min(core.find('_', pos), core.size());
        if (end > pos) {
            for (std::size_t i = pos; i < end; ++i) {
                const char c = core[i];
                // The first part is lowercased throughout; each later part gets an uppercase first
                // letter and a lowercased rest.
                const bool upper = !firstPart && i == pos;
                out.push_back(upper ? char(std::toupper(static_cast<unsigned char>(c)))
                                    : char(std::tolower(static_cast<unsigned char>(c))));
            }
            firstPart = false;
        }
        pos = end + 1;
    }
    out.append(key.substr(last));
    return out;
}

// Puts an underscore before each uppercase letter except a leading one: "avatarUrl" gives
// "avatar_url", and "pageURL" gives "page_u_r_l", which convertFromSnakeCase turns back into
// "pageURL".
std::string convertToSnakeCase(std::string_view name)
{
    std::string out;
    out.reserve(name.size() + 4);
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (std::isupper(static_cast<unsigned char>(c))) {
            if (i > 0)
                out.push_back('_');
            out.push_back(char(std::tolower(static_cast<unsigned char>(c))));
        } else {
            out.push_back(c);
        }
    }
    return out;
}

void fail(const std::string &what)
{
    // Messages start with a space or a path piece so that outer decoders can prefix the field,
    // index or key and build the full path.
    throw DecodingError(what);
}

std::string kindName(const Json &j)
{
    return j.type_name();
}

// Stores a reference to object and pointers into it, so object must outlive this and stay
// unchanged.
ConvertedKeys::ConvertedKeys(const Json &object)
    : m_object(object)
{
    m_keys.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it)
        m_keys.emplace_back(convertFromSnakeCase(it.key()), &it.value());
}

const Json *ConvertedKeys::find(std::string_view name) const
{
    // A linear scan in wire order, so the first of several keys that convert alike wins.
    for (const auto &[key, value] : m_keys) {
        if (key == name)
            return value;
    }
    return nullptr;
}

QString ValueCoder<QString>::decode(const Json &j)
{
    if (!j.is_string())
        fail(" expected a string, found " + kindName(j));
    const auto &s = j.get_ref<const std::string &>();
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

qint64 ValueCoder<qint64>::decode(const Json &j)
{
    switch (j.type()) {
    case Json::value_t::number_integer:
        return j.get<qint64>();
    case Json::value_t::number_unsigned: {
        const auto u = j.get<std::uint64_t>();
        if (u <= std::uint64_t(std::numeric_limits<qint64>::max()))
            return qint64(u);
        fail(" integer out of the 64-bit range");
    }
    case Json::value_t::number_float: {
        // A whole number written with a zero fraction or an exponent (3.0, 3e0) still counts.
        const double d = j.get<double>();
        // Accepts 3.0 or 3e0 but rejects 3.5, NaN, infinity and anything at or beyond 2^63, so the
        // cast cannot overflow.
        if (std::isfinite(d) && std::trunc(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
            return qint64(d);
        fail(" expected an integer, found a fraction");
    }
    default:
        fail(" expected an integer, found " + kindName(j));
    }
}

double ValueCoder<double>::decode(const Json &j)
{
    // Integers are accepted too; those beyond 2^53 lose precision.
    if (!j.is_number())
        fail(" expected a number, found " + kindName(j));
    return j.get<double>();
}

Json ValueCoder<double>::encode(double v)
{
    if (!std::isfinite(v))
        throw EncodingError("a non-finite number cannot be written as JSON");
    return v;
}

bool ValueCoder<bool>::decode(const Json &j)
{
    // No coercion: 0, 1 and "true" all fail.
    if (!j.is_boolean())
        fail(" expected a boolean, found " + kindName(j));
    return j.get<bool>();
}

} // namespace coding

namespace {

// nlohmann's own tree builder, counting how deep the text nests. A text that goes beyond the bound
// is refused while it is read, before anything is built or decoded from it; the reader itself
// keeps its nesting on the heap.
class BoundedTreeBuilder : public nlohmann::detail::json_sax_dom_parser<Json>
{
    using Base = nlohmann::detail::json_sax_dom_parser<Json>;

public:
    using Base::Base;

    // sax_parse is templated on the handler type, so it calls these hiding functions rather than
    // the base ones.
    bool start_object(std::size_t size)
    {
        // Counting comes first so that an over-deep container throws before the builder adds it.
        enter();
        return Base::start_object(size);
    }
    bool end_object()
    {
        --m_depth;
        return Base::end_object();
    }
    bool start_array(std::size_t size)
    {
        enter();
        return Base::start_array(size);
    }
    bool end_array()
    {
        --m_depth;
        return Base::end_array();
    }

private:
    void enter()
    {
        // The outermost container is depth 1, so texts nesting exactly maxNestingDepth levels pass
        // and one more level throws.
        if (++m_depth > coding::maxNestingDepth)
            throw coding::DecodingError("The data couldn't be read because it is nested more than " +
                                        std::to_string(coding::maxNestingDepth) + " levels deep");
    }

    int m_depth = 0;
};

} // namespace

Json parseJson(const QByteArray &bytes)
{
    Json result;
    BoundedTreeBuilder builder(result);
    try {
        Json::sax_parse(bytes.constBegin(), bytes.constEnd(), &builder);
    } catch (const Json::exception &e) {
        // Not only parse_error: a number beyond a double's range is an out_of_range, and callers
        // know no exception of the JSON library, only the decoding error.
        throw coding::DecodingError(std::string("The data couldn't be read because it isn't valid JSON: ") + e.what());
    }
    return result;
}

#pragma once

#include <QString>
#include <QtGlobal>

#include <map>
#include <optional>
#include <variant>
#include <vector>

// Free-form JSON as the service sent it: quiz answers, generation specs, stage outputs,
// artifact contents, event data. Object keys are data and are never converted.
class JSONValue
{
public:
    using Array = std::vector<JSONValue>;
    using Object = std::map<QString, JSONValue>;
    enum class Kind { String, Int, Double, Bool, Array, Object, Null };

    JSONValue() = default; // null
    JSONValue(std::nullptr_t) {}
    JSONValue(const QString &s)
        : m_value(s)
    {}
    JSONValue(const char *s)
        : m_value(QString::fromUtf8(s))
    {}
    JSONValue(qint64 i)
        : m_value(i)
    {}
    JSONValue(int i)
        : m_value(qint64(i))
    {}
    JSONValue(double d)
        : m_value(d)
    {}
    JSONValue(bool b)
        : m_value(b)
    {}
    JSONValue(Array a)
        : m_value(std::move(a))
    {}
    JSONValue(Object o)
        : m_value(std::move(o))
    {}

    Kind kind() const { return static_cast<Kind>(m_value.index()); }
    bool isNull() const { return kind() == Kind::Null; }

    const QString *string() const { return std::get_if<QString>(&m_value); }
    const qint64 *integer() const { return std::get_if<qint64>(&m_value); }
    const double *floating() const { return std::get_if<double>(&m_value); }
    const bool *boolean() const { return std::get_if<bool>(&m_value); }
    const Array *array() const { return std::get_if<Array>(&m_value); }
    const Object *object() const { return std::get_if<Object>(&m_value); }

    // The value of `key` when this is an object holding it.
    const JSONValue *find(const QString &key) const;

    // The integer the value stands for: an int, a finite double truncated toward zero within
    // the 64-bit range, or a text that spells a decimal integer (optional sign, ASCII digits).
    std::optional<qint64> intValue() const;

    friend bool operator==(const JSONValue &a, const JSONValue &b);

private:
    std::variant<QString, qint64, double, bool, Array, Object, std::nullptr_t> m_value = nullptr;
};

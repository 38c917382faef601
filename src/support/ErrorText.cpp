/*
 * Turns any exception into the single line a student reads. It prefers the error's own
 * description, then a fixed text for decoding failures, and otherwise falls back to what().
 */
#include "support/ErrorText.h"

#include "model/Coding.h"

const char *OperationCancelled::what() const noexcept
{
    return "已取消";
}

QString orvaneMessage(const std::exception &error)
{
    if (const auto *described = dynamic_cast<const DescribedError *>(&error))
        return described->errorDescription();
    // The decoder's own words ("missing required key", a parser's position) are diagnostics.
    if (dynamic_cast<const coding::DecodingError *>(&error))
        return decodingErrorText();
    // Other standard exceptions, OperationCancelled among them, show what() read as UTF-8.
    return QString::fromUtf8(error.what());
}

QString decodingErrorText()
{
    return QStringLiteral("服务端返回的数据看不懂，可能是版本不匹配。");
}

QString orvaneMessage(const std::exception_ptr &error)
{
    // A null pointer, or a thrown object that is not a std::exception, falls through to the
    // generic unknown-error text.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return orvaneMessage(e);
    } catch (...) {
    }
    return QStringLiteral("发生了未知错误。");
}

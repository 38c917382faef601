#include "support/ErrorText.h"

const char *OperationCancelled::what() const noexcept
{
    return "已取消";
}

QString orvaneMessage(const std::exception &error)
{
    if (const auto *described = dynamic_cast<const DescribedError *>(&error))
        return described->errorDescription();
    return QString::fromUtf8(error.what());
}

QString orvaneMessage(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return orvaneMessage(e);
    } catch (...) {
    }
    return QStringLiteral("发生了未知错误。");
}

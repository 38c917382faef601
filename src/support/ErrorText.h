#pragma once

#include <QString>

#include <exception>

// An error that carries its own user-facing text (the client's errors do; platform errors
// only have their description).
class DescribedError
{
public:
    virtual ~DescribedError() = default;
    virtual QString errorDescription() const = 0;
};

// A request or task that was cancelled: never shown as a failure, but it still has a text.
class OperationCancelled : public std::exception
{
public:
    const char *what() const noexcept override;
};

// What an answer that does not decode says to the student.
QString decodingErrorText();

// The one way an error becomes the line of text a user reads.
QString orvaneMessage(const std::exception &error);
QString orvaneMessage(const std::exception_ptr &error);

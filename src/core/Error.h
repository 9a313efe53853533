#pragma once
// Raising runtime errors, the exception that carries a script error, and the raiser's flags.
//
// A raise normally leaves by throwing (or, before the game's variable tables exist, by the fatal
// report). It returns to its caller only while ErrorsSuppressed is set or after the fatal
// report, so every caller must leave something sane behind a raise.

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "core/RValue.h"

// While set, a raise only records that it happened, in ErrorSeen.
extern bool ErrorsSuppressed;
extern bool ErrorSeen;

// The way to try something that may raise without risking an error: saves both flags,
// suppresses errors and starts with nothing seen; restores both flags when it ends.
class ErrorSuppressionScope {
public:
    ErrorSuppressionScope();
    ~ErrorSuppressionScope();
    ErrorSuppressionScope(const ErrorSuppressionScope&) = delete;
    ErrorSuppressionScope& operator=(const ErrorSuppressionScope&) = delete;

    // True when something raised inside the scope.
    bool Seen() const { return ErrorSeen; }

private:
    bool m_savedSuppressed;
    bool m_savedSeen;
};

// Thrown for script errors and for `throw` statements; carries exactly one value. Copies take
// references on it, so the value outlives every copy the unwinder makes.
class PTTWLException {
public:
    explicit PTTWLException(const RValue& value);
    PTTWLException(const PTTWLException& other);
    PTTWLException& operator=(const PTTWLException& other);
    virtual ~PTTWLException();

    const RValue& GetValue() const { return m_value; }

private:
    RValue m_value;
};

// What a runtime error throws: its value is the script exception struct (class
// "PTTWLException", core/Exceptions.h), whose members the accessors read. Catch sites that only
// care about script errors catch it by this name; `what()` is the message.
class RuntimeError : public PTTWLException, public std::exception {
public:
    RuntimeError(const std::string& message, const std::string& longMessage, const std::string& script, int32_t line,
                 const std::vector<std::string>& stacktrace);

    const char* what() const noexcept override;
    std::string LongMessage() const;
    std::string Script() const;
    int32_t Line() const;
    std::vector<std::string> Stacktrace() const;

private:
    std::string m_message;
};

// Raises a runtime error with a printf-style message, cut to 1,023 bytes.
void PTError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// PTError with the text as it stands: a '%' in the text is never read as a format.
void Error_RaiseMessage(const char* text);

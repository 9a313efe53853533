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

// Stand-in for the exception struct until scripts have structs: a runtime error's value is a
// string holding the message, and the other members of the struct ride beside it here. Tests
// catch it by this name to read the message.
class RuntimeError : public PTTWLException, public std::exception {
public:
    RuntimeError(const std::string& message, std::string longMessage, std::string script, int32_t line,
                 std::vector<std::string> stacktrace);

    const char* what() const noexcept override;
    const std::string& LongMessage() const { return m_longMessage; }
    const std::string& Script() const { return m_script; }
    int32_t Line() const { return m_line; }
    const std::vector<std::string>& Stacktrace() const { return m_stacktrace; }

private:
    std::string m_longMessage;
    std::string m_script;
    int32_t m_line;
    std::vector<std::string> m_stacktrace;
};

// Raises a runtime error with a printf-style message, cut to 1,023 bytes.
void PTError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// PTError with the text as it stands: a '%' in the text is never read as a format.
void Error_RaiseMessage(const char* text);

#include "core/Error.h"

#include <cstdarg>
#include <cstdio>

#include "core/Convert.h"
#include "core/ErrorReport.h"
#include "core/Exceptions.h"
#include "core/OwnedValue.h"

bool ErrorsSuppressed = false;
bool ErrorSeen = false;

namespace {

// Longer messages are cut: the report that wraps them has fixed-size parts of its own.
constexpr size_t kMessageBufferSize = 1024;

void Error_Raise(const char* message)
{
    // Formatting may itself have tried a suppressed conversion that left the flag set.
    if (ErrorsSuppressed) {
        ErrorSeen = true;
        return;
    }
    ShowRuntimeError(message);
}

} // namespace

ErrorSuppressionScope::ErrorSuppressionScope() : m_savedSuppressed(ErrorsSuppressed), m_savedSeen(ErrorSeen)
{
    ErrorsSuppressed = true;
    ErrorSeen = false;
}

ErrorSuppressionScope::~ErrorSuppressionScope()
{
    ErrorsSuppressed = m_savedSuppressed;
    ErrorSeen = m_savedSeen;
}

PTTWLException::PTTWLException(const RValue& value)
{
    RValue_MakeUndefined(&m_value);
    RValue_Copy(&m_value, &value);
}

PTTWLException::PTTWLException(const PTTWLException& other) : PTTWLException(other.m_value)
{}

PTTWLException& PTTWLException::operator=(const PTTWLException& other)
{
    RValue_Assign(&m_value, &other.m_value);
    return *this;
}

PTTWLException::~PTTWLException()
{
    RValue_Free(&m_value);
}

namespace {

// The exception struct of a runtime error, made in a holder that the caller's full expression
// keeps until the exception has taken its own copy.
const RValue& ExceptionStruct(OwnedValue&& holder, const std::string& message, const std::string& longMessage,
                              const std::string& script, int32_t line, const std::vector<std::string>& stacktrace)
{
    CreateExceptionObject(holder.get(), message.c_str(), longMessage.c_str(), script.c_str(), line, stacktrace);
    return *holder.get();
}

} // namespace

RuntimeError::RuntimeError(const std::string& message, const std::string& longMessage, const std::string& script,
                           int32_t line, const std::vector<std::string>& stacktrace)
    : PTTWLException(ExceptionStruct(OwnedValue(), message, longMessage, script, line, stacktrace)), m_message(message)
{}

const char* RuntimeError::what() const noexcept
{
    return m_message.c_str();
}

std::string RuntimeError::LongMessage() const
{
    return Exception_MemberText(&GetValue(), "longMessage");
}

std::string RuntimeError::Script() const
{
    return Exception_MemberText(&GetValue(), "script");
}

int32_t RuntimeError::Line() const
{
    // The member is a script's to set on what it throws.
    return Convert_ClampToInt32(Exception_MemberReal(&GetValue(), "line"));
}

std::vector<std::string> RuntimeError::Stacktrace() const
{
    return Exception_MemberTexts(&GetValue(), "stacktrace");
}

void PTError(const char* format, ...)
{
    if (ErrorsSuppressed) {
        ErrorSeen = true;
        return;
    }
    char message[kMessageBufferSize];
    message[0] = '\0';
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(message, sizeof message, format, args);
        va_end(args);
    }
    Error_Raise(message);
}

void Error_RaiseMessage(const char* text)
{
    PTError("%s", text ? text : "");
}

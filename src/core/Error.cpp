#include "core/Error.h"

#include <cstdarg>
#include <cstdio>

#include "core/ErrorReport.h"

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

PTTWLException::PTTWLException(const PTTWLException& other) : PTTWLException(other.m_value) {}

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

// A string value that lets go of its reference when the exception has taken its own.
struct MessageValue {
    explicit MessageValue(const std::string& message) { RValue_MakeString(&value, message.c_str()); }
    ~MessageValue() { RValue_Free(&value); }
    MessageValue(const MessageValue&) = delete;
    MessageValue& operator=(const MessageValue&) = delete;

    RValue value;
};

} // namespace

RuntimeError::RuntimeError(const std::string& message, std::string longMessage, std::string script, int32_t line,
                           std::vector<std::string> stacktrace)
    : PTTWLException(MessageValue(message).value), m_longMessage(std::move(longMessage)), m_script(std::move(script)),
      m_line(line), m_stacktrace(std::move(stacktrace))
{
}

const char* RuntimeError::what() const noexcept
{
    const RefString* holder = GetValue().pRefString;
    return holder && holder->m_text ? holder->m_text : "";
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

#pragma once
// Raising runtime errors from the runner's own code.

#include <stdexcept>
#include <string>

// The error a runtime raise throws until script exceptions exist; carries the raised text.
class RuntimeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raises a runtime error with a printf-style message. Does not return to the caller.
[[noreturn]] void PTError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// PTError with the text taken as it stands, never as a format.
[[noreturn]] void Error_RaiseMessage(const char* text);

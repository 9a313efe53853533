#pragma once
// GlCheck: the one macro every GL call of the device goes through.

#include <epoxy/gl.h>

#include <type_traits>

// Reads the GL error after a call and reports it with the call's text and place.
void GlCheck_Report(const char* callText, const char* file, int line);

#ifdef RUNNER_TEST_BUILD
// Runs the call, reports any GL error it raised, and gives back the call's result.
template <class Call>
auto GlCheck_Call(Call&& call, const char* callText, const char* file, int line)
{
    if constexpr (std::is_void_v<decltype(call())>) {
        call();
        GlCheck_Report(callText, file, line);
    } else {
        auto result = call();
        GlCheck_Report(callText, file, line);
        return result;
    }
}
#define GL_CHECK(call) GlCheck_Call([&]() { return call; }, #call, __FILE__, __LINE__)
#else
#define GL_CHECK(call) (call)
#endif

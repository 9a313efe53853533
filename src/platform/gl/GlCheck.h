#pragma once
// GlCheck: the one macro every GL call of the device goes through.

#include <epoxy/gl.h>

// Reads the GL error after a call and reports it with the call's text and place.
void GlCheck_Report(const char* callText, const char* file, int line);

#ifdef RUNNER_TEST_BUILD
#define GL_CHECK(call)                                  \
    do {                                                \
        call;                                           \
        GlCheck_Report(#call, __FILE__, __LINE__);      \
    } while (0)
#else
#define GL_CHECK(call) call
#endif

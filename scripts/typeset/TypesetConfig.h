#pragma once
// The text library's configuration: every configuration macro of its script files, compiled in as
// a constant under its source name. The library reads them where the macros stand in its code.

#include "script/Kit.h"

namespace typeset {

using namespace twl::literals;

// Whether the library writes more than its banner and warnings; start-up says which.
constexpr bool TYPESET_VERBOSE = false;
// The sub-directory of the game's included files that holds font files: fonts lie at the root.
inline const twl::Value& TYPESET_FONT_DIRECTORY = ""_s;
// Whether a model keeps its text, and its pages their glyph data, for the getters that read them;
// without them those getters raise the error that names the switch.
constexpr bool TYPESET_ALLOW_TEXT_GETTER = false;
constexpr bool TYPESET_ALLOW_GLYPH_DATA_GETTER = false;
// Whether the text element's older typewriter methods raise their deprecation error.
constexpr bool TYPESET_WARNING_LEGACY_TYPEWRITER = true;
// How many layout passes a fit-to-box search may run.
constexpr int32_t TYPESET_FIT_TO_BOX_ITERATIONS = 7;

#ifdef RUNNER_TEST_BUILD
// Test builds may stand another font directory in for TYPESET_FONT_DIRECTORY before the library
// first fixes it (the tests of a configured directory); null keeps the constant.
inline const char* g_TypesetTestFontDirectory = nullptr;
#endif

// The configured font directory: TYPESET_FONT_DIRECTORY, or what a test build stood in for it.
inline twl::Value ConfiguredFontDirectory()
{
#ifdef RUNNER_TEST_BUILD
    if (g_TypesetTestFontDirectory) return twl::String(g_TypesetTestFontDirectory);
#endif
    return TYPESET_FONT_DIRECTORY;
}

} // namespace typeset

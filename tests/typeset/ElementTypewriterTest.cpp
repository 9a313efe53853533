// The text element's older typewriter methods: each of the fourteen, with arguments or without,
// raises the one deprecation error (its debug-log lines too), and an element whose call was caught
// draws and measures as before.

#include "ElementTestSupport.h"

using namespace twl;
using namespace typeset;

namespace {

using ElementTypewriter = ElementTest;

// The bare message; the test passes it through TypesetError for the raised text and through
// TypesetErrorLog for the logged lines.
const char* const kDeprecated = ".typewriter_*() methods have been deprecated\nIt is recommend you move to the new "
                                "\"typist\" system\nPlease visit docs/architecture.md#scriptstypeset-the-text-library"
                                "\n \n(Set TYPESET_WARNING_LEGACY_TYPEWRITER to <false> to turn off this warning)";

const Name* const kLegacy[] = {&n_typewriter_off,
                               &n_typewriter_reset,
                               &n_typewriter_in,
                               &n_typewriter_out,
                               &n_typewriter_skip,
                               &n_typewriter_sound,
                               &n_typewriter_sound_per_char,
                               &n_typewriter_function,
                               &n_typewriter_pause,
                               &n_typewriter_unpause,
                               &n_typewriter_ease,
                               &n_get_typewriter_state,
                               &n_get_typewriter_paused,
                               &n_get_typewriter_pos};

// One element takes all 28 calls, each method without and then with arguments, so a change left
// behind by an early call still shows in the size and draw comparisons at the end.
TEST_F(ElementTypewriter, EachOlderMethodRaisesTheDeprecationAndLeavesTheElementAsItWas)
{
    const Value element = Typeset("[c_red]typed[/c] text");
    const double width = Method(element, n_get_width).ToReal(), height = Method(element, n_get_height).ToReal();
    for (int frame = 0; frame < 2; ++frame) {
        Draw(element, 10, 20);
        NextFrame();
    }
    // Drops the calls of the two draws above, so that the reference below holds a single draw,
    // made after the element has already been drawn in earlier frames.
    TakeCalls();
    Draw(element, 10, 20);
    const std::vector<std::string> drawn = TakeCalls();
    for (const Name* method : kLegacy) {
        for (bool withArguments : {false, true}) {
            SCOPED_TRACE(std::string(method->Text()) + (withArguments ? " with arguments" : ""));
            // Discards lines logged so far, so that the check below sees only what this one call
            // logs.
            NewLines();
            const std::string error = withArguments ? ErrorOf([&] { Method(element, *method, Real(1), "a"_s); })
                                                    : ErrorOf([&] { Method(element, *method); });
            EXPECT_EQ(error, TypesetError(kDeprecated));
            EXPECT_EQ(NewLines(), TypesetErrorLog(kDeprecated));
        }
    }
    EXPECT_EQ(Method(element, n_get_width).ToReal(), width);
    EXPECT_EQ(Method(element, n_get_height).ToReal(), height);
    // The reference draw also came one frame after the draw before it, so the counter is raised
    // here before drawing again. The position must match too, as the calls are compared text for
    // text.
    NextFrame();
    Draw(element, 10, 20);
    EXPECT_EQ(TakeCalls(), drawn);
}

} // namespace

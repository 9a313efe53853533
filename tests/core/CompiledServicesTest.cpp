// The plain services of compiled code: the frame guard with its self, bounded formatting,
// integer text, operand decoding, the locals object, allocation, the debug print and the catch
// boundary.

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "ServicesTestSupport.h"
#include "ValueTestSupport.h"
#include "core/CompiledServices.h"
#include "core/Console.h"
#include "core/ScriptFrame.h"

namespace {

using TV = TestValue;

// Each guard links a frame at the head of the chain and makes its object the current self. The
// inner guard is left by an exception, so only its destructor can undo both.
TEST(CompiledServices, TheFrameGuardRestoresTheChainAndTheCallersSelfHoweverItEnds)
{
    PTObjectBase caller;
    PTObjectBase callee;
    CurrentSelf = &caller;
    {
        ScriptFrameScope outer("twl_Script_outer", &caller);
        EXPECT_THROW(
            {
                ScriptFrameScope inner("twl_Script_inner", &callee);
                inner.SetLine(4);
                EXPECT_EQ(CurrentSelf, &callee);
                EXPECT_EQ(ScriptFrameHead->previous->name, std::string("twl_Script_outer"));
                throw std::runtime_error("unwind");
            },
            std::runtime_error);
        EXPECT_EQ(ScriptFrameHead->name, std::string("twl_Script_outer"));
        EXPECT_EQ(CurrentSelf, &caller) << "new arrays belong to the caller again";
        // SetLine(4) was called on the inner frame, so the outer frame's line is still 0.
        EXPECT_EQ(ScriptFrameHead->line, 0);
    }
    // Leaving the outermost guard empties the chain, which also means no frame may be open when
    // this test starts.
    EXPECT_EQ(ScriptFrameHead, nullptr);
    // The object is a local of this test, so the global must not keep pointing at it.
    CurrentSelf = nullptr;
}

TEST(CompiledServices, BoundedFormattingFailsOrCutsButNeverOverruns)
{
    struct Case {
        const char* name;
        size_t size;
        bool truncate;
        int result;
        std::string text;
    };
    // "value 12345" has 11 characters and needs 12 bytes with its terminator. Size 11 therefore
    // fails with -1 and leaves an empty string, or, when cutting is allowed, size 8 keeps 7
    // characters. With size 0 there is no room even for a terminator, and the buffer stays as it
    // was.
    const Case cases[] = {
        {"fits", 16, false, 11, "value 12345"},       {"one byte short", 11, false, -1, ""},
        {"cut to fit", 8, true, 7, "value 1"},        {"fits when cut", 16, true, 11, "value 12345"},
        {"no room at all", 0, true, -1, "untouched"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char buffer[32] = "untouched";
        const int n = c.truncate ? String_FormatTruncate(buffer, c.size, "value %d", 12345)
                                 : String_Format(buffer, c.size, "value %d", 12345);
        EXPECT_EQ(n, c.result);
        EXPECT_EQ(std::string(buffer), c.text);
    }
    // The count stops at the limit, so 6 characters with limit 4 give 4, and a null text counts as
    // 0.
    EXPECT_EQ(String_BoundedLength("abcdef", 4), 4u);
    EXPECT_EQ(String_BoundedLength("ab", 4), 2u);
    EXPECT_EQ(String_BoundedLength(nullptr, 4), 0u);
}

TEST(CompiledServices, IntegersInEveryRadix)
{
    struct Case {
        int64_t value;
        int radix;
        std::string text;
    };
    // Negative values are written as a minus sign and the magnitude in every radix, so -255 in
    // radix 2 is -11111111. INT64_MIN is listed because its magnitude does not fit an int64_t.
    // Radix 1 and 37 lie outside 2 to 36 and give empty text.
    const Case cases[] = {
        {255, 16, "ff"},
        {-255, 2, "-11111111"},
        {0, 10, "0"},
        {35, 36, "z"},
        {INT64_MIN, 10, "-9223372036854775808"},
        {7, 1, ""},
        {7, 37, ""},
    };
    for (const Case& c : cases) {
        // The longest result is INT64_MIN in radix 2: a sign, 64 digits and the terminator, 66
        // bytes.
        char buffer[72];
        EXPECT_EQ(std::string(Int_ToString(c.value, buffer, c.radix)), c.text) << c.value << " radix " << c.radix;
    }
}

TEST(CompiledServices, OperandsDecodeToValuesAndStepPastTheirBytes)
{
    struct Case {
        int32_t type;
        std::vector<uint8_t> bytes;
        TV expected;
        size_t consumed;
    };
    auto bytesOf = [](auto v) {
        std::vector<uint8_t> bytes(sizeof v);
        std::memcpy(bytes.data(), &v, sizeof v);
        return bytes;
    };
    // Types 0 to 3 all become reals, whatever their stored width, so the int64 1 << 40 reads as
    // 1099511627776.0. Type 4 reads an int32 and gives a bool of 1 for 3. Type 9 takes no bytes.
    const Case cases[] = {
        {0, bytesOf(2.5), TV::Real(2.5), 8},
        {1, bytesOf(0.5f), TV::Real(0.5), 4},
        {2, bytesOf(int32_t(-7)), TV::Real(-7), 4},
        {3, bytesOf(int64_t(1) << 40), TV::Real(1099511627776.0), 8},
        {4, bytesOf(int32_t(3)), TV::Bool(1), 4},
        {9, {}, TV::Undefined(), 0},
        {7, bytesOf(int32_t(1)), TV::Real(-1), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // One byte of slack, so the decoder reads at an odd address.
        std::vector<uint8_t> stream(1 + c.bytes.size());
        std::copy(c.bytes.begin(), c.bytes.end(), stream.begin() + 1);
        // Preset so that the type 7 row can show the value left alone: it expects -1 and no step,
        // although bytes are present.
        TV value = TV::Real(-1);
        const uint8_t* next = VM_DecodeOperand(value.get(), c.type, stream.data() + 1);
        EXPECT_EQ(size_t(next - (stream.data() + 1)), c.consumed);
        EXPECT_SAME_VALUE(value.get(), c.expected.get());
    }
    // A string operand is the holder the stack keeps: its reference moves to the value, so the
    // decoded value reads the text and its release is the holder's last.
    {
        RValue made;
        RValue_MakeString(&made, "operand");
        std::vector<uint8_t> stream(1 + sizeof(RefString*));
        RefString* holder = made.AsRefString();
        // The stream carries the address of the holder, not the characters, so decoding steps 8
        // bytes however long the text is.
        std::memcpy(stream.data() + 1, &holder, sizeof holder);
        TV value;
        EXPECT_EQ(VM_DecodeOperand(value.get(), 6, stream.data() + 1), stream.data() + 1 + 8);
        EXPECT_SAME_VALUE(value.get(), TV::String("operand").get());
        EXPECT_EQ(value.get()->AsRefString(), holder);
        EXPECT_EQ(holder->m_refCount, 1);
    }
    RValue whole;
    RValue_MakeInt32(&whole, 99);
    // Type 5 embeds a whole 16-byte value, so the kind survives and 99 stays an int32 instead of
    // turning into a real.
    std::vector<uint8_t> stream = bytesOf(whole);
    TV value;
    EXPECT_EQ(VM_DecodeOperand(value.get(), 5, stream.data()), stream.data() + 16);
    EXPECT_SAME_VALUE(value.get(), TV::Int32(99).get());
}

// GoogleTest does not allow TEST and TEST_F under one suite name, so the test that needs the
// fixture gets a suite of its own.
class CompiledServicesObjects : public ServicesFixture {};

TEST_F(CompiledServicesObjects, LocalsObjectsAndPrototypes)
{
    PTObjectBase* locals = MakeLocalsObject(3);
    EXPECT_STREQ(locals->m_className, "Locals");
    EXPECT_EQ(locals->m_slotCount, 3);
    EXPECT_EQ(locals->m_previous, nullptr);

    TV made;
    MakeStructValue(made.get());
    // Stops before pObj is read from a value that holds no object.
    ASSERT_EQ(made.get()->Kind(), VALUE_OBJECT);
    Struct_SetPrototype(made.get()->pObj, locals);
    EXPECT_EQ(Struct_GetPrototype(made.get()->pObj), locals);
    EXPECT_EQ(Struct_GetPrototype(nullptr), nullptr);
}

TEST(CompiledServices, AllocationAndTheDebugPrint)
{
    auto* block = static_cast<char*>(PTAlloc(8));
    std::memcpy(block, "1234567", 8);
    // A reallocation may move the block, so the old pointer is replaced; the text must survive the
    // growth.
    block = static_cast<char*>(PTRealloc(block, 4096));
    EXPECT_STREQ(block, "1234567");
    PTFree(block);

    TErrStreamConsole capture;
    tagIConsole* saved = g_DebugConsole;
    // The capturing console is a local, so the saved one has to be put back before the test
    // returns; no ASSERT stands in between that could leave early.
    g_DebugConsole = &capture;
    DebugConsole_Printf("%s %d\n", "frame", 3);
    // A single call prints at most 1023 characters, so 2000 are cut while the line before stays
    // whole.
    DebugConsole_Printf("%s", std::string(2000, 'x').c_str());
    g_DebugConsole = saved;
    EXPECT_EQ(capture.GetText(), "frame 3\n" + std::string(1023, 'x'));
}

TEST(CompiledServices, InterpreterStacksComeFromTheirOwnPool)
{
    InterpreterStackPool pool;
    EXPECT_EQ(pool.GetElementSize(), 32768u);
    void* stack = pool.Alloc(true);
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(stack)[32767], 0);
    int foreign = 0;
    // Free reports whether the pointer was one of the pool's own blocks: an outside address is
    // refused with false.
    EXPECT_FALSE(pool.Free(&foreign));
    EXPECT_TRUE(pool.Free(stack));
    pool.Check();
}

TEST(CompiledServices, AnErrorThatReachesTheCatchBoundaryEndsTheProcess)
{
    // In this style the child process starts the test binary afresh instead of only forking. The
    // headless setting and the replaced console are changed inside the lambdas, so they affect the
    // child and not the tests that follow.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto run = [] {
        ErrorReport_SetHeadless(true);
        Script_CatchBoundary([] { PTError("left the %s", "frame"); });
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(1), "");
    // Any other C++ exception is reported the same way instead of terminating the process.
    auto native = [] {
        // The report's error line, where the death test reads it.
        struct StandardError : tagIConsole {
            bool IsReady() override { return true; }
            void Output(const char* format, ...) override
            {
                va_list arguments;
                va_start(arguments, format);
                std::vfprintf(stderr, format, arguments);
                va_end(arguments);
            }
        } console;
        g_ErrorConsole = &console;
        ErrorReport_SetHeadless(true);
        Script_CatchBoundary([] { throw std::length_error("claimed size too long"); });
    };
    EXPECT_EXIT(native(), testing::ExitedWithCode(1), "failed inside the game's code: claimed size too long");
    int ran = 0;
    // A body that returns normally lets the boundary return too, so this call can run in the test
    // process itself.
    Script_CatchBoundary([&] { ++ran; });
    EXPECT_EQ(ran, 1);
}

} // namespace

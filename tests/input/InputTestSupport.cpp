/*
 * Lets the input tests drive the game from outside: small builders fill a WindowMessage for Send,
 * while built-ins and built-in variables are reached by name and their results copied into a
 * CallResult. Two file-level tables hold the faked key state, which the fixture's SetUp clears and
 * installs before it registers the functions and updates one frame. A test then sends messages,
 * calls IO_UpdateFrame and checks, because the ordinary checks answer from the last updated frame
 * and not from the messages still waiting.
 */
#include "InputTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/Array.h"
#include "core/BuiltinVariables.h"
#include "core/Convert.h"
#include "core/FunctionTable.h"
#include "input/InputUpdate.h"
#include "platform/Keys.h"
#include "runner/builtins/Builtins.h"
#include "runner/shell/GameWindow.h"
#include "sprite/SpriteQuery.h"

namespace {

// The binary runs SDL's offscreen driver unless the environment names another.
[[maybe_unused]] const int s_offscreen = setenv("SDL_VIDEODRIVER", "offscreen", 0);

bool s_down[256];
bool s_toggled[256];

bool FakeIsDown(int code)
{
    // The range is tested before the array is read, so codes such as -1 or 256 count as up.
    return code >= 0 && code < 256 && s_down[code];
}

bool FakeIsToggled(int code)
{
    return code >= 0 && code < 256 && s_toggled[code];
}

const KeyStateFake s_fake{FakeIsDown, FakeIsToggled};

// Takes over the value: its text is copied into the result before the value is freed, so callers
// must not free it again. A kind other than real, string or pointer sets only the kind.
CallResult ResultOf(RValue* value)
{
    CallResult result;
    result.kind = value->Kind();
    if (result.kind == VALUE_REAL) result.real = value->AsReal();
    if (result.kind == VALUE_STRING) result.text = Convert_StringText(value);
    if (result.kind == VALUE_PTR) result.pointer = value->AsPtr();
    RValue_Free(value);
    return result;
}

// Passes the built-in pointers into the caller's array, at most eight, and leaves those arguments
// for the caller to free.
CallResult Call(const char* name, RValue* args, int argc)
{
    int32_t id = -1;
    EXPECT_TRUE(Code_Function_Find(name, &id)) << name;
    RValue* pointers[8] = {};
    for (int i = 0; i < argc; ++i) pointers[i] = &args[i];
    RValue result;
    // A built-in that writes no result is reported as undefined, and ResultOf has a well-formed
    // value to free.
    RValue_MakeUndefined(&result);
    if (id >= 0) CallBuiltinByIndex(nullptr, nullptr, &result, argc, id, pointers);
    return ResultOf(&result);
}

} // namespace

void Send(const WindowMessage& message)
{
    WndProc(message);
}

WindowMessage KeyDown(int key, bool extended, bool repeat)
{
    WindowMessage message;
    message.kind = WindowMessageKind::KeyDown;
    message.virtualKey = key;
    message.extended = extended;
    message.repeat = repeat;
    return message;
}

WindowMessage KeyUp(int key, bool extended)
{
    WindowMessage message = KeyDown(key, extended);
    message.kind = WindowMessageKind::KeyUp;
    return message;
}

WindowMessage Typed(const char* utf8)
{
    WindowMessage message;
    message.kind = WindowMessageKind::Char;
    // Copies at most one byte less than the field holds, so longer text is cut, possibly inside a
    // multi-byte character.
    std::strncpy(message.text, utf8, sizeof message.text - 1);
    return message;
}

WindowMessage ButtonDown(int button, int x, int y)
{
    WindowMessage message;
    message.kind = WindowMessageKind::ButtonDown;
    message.button = button;
    message.x = x;
    message.y = y;
    return message;
}

WindowMessage ButtonUp(int button, int x, int y)
{
    WindowMessage message = ButtonDown(button, x, y);
    message.kind = WindowMessageKind::ButtonUp;
    return message;
}

WindowMessage MouseMove(int x, int y)
{
    WindowMessage message;
    message.kind = WindowMessageKind::MouseMove;
    message.x = x;
    message.y = y;
    return message;
}

WindowMessage Wheel(int delta)
{
    WindowMessage message;
    message.kind = WindowMessageKind::Wheel;
    message.wheel = delta;
    return message;
}

CallResult CallBuiltin(const char* name, std::initializer_list<double> args)
{
    RValue values[8];
    EXPECT_LE(args.size(), std::size(values));
    // EXPECT_LE records a failure but does not return, so this line is what keeps the loop from
    // writing past the eight values.
    if (args.size() > std::size(values)) return {};
    int argc = 0;
    for (double arg : args) RValue_MakeReal(&values[argc++], arg);
    return Call(name, values, argc);
}

CallResult CallBuiltinTexts(const char* name, std::initializer_list<const char*> texts)
{
    RValue values[8];
    EXPECT_LE(texts.size(), std::size(values));
    if (texts.size() > std::size(values)) return {};
    int argc = 0;
    for (const char* text : texts) RValue_MakeString(&values[argc++], text);
    CallResult result = Call(name, values, argc);
    // The strings belong to this function and must outlive the call, hence the release only after
    // Call has returned.
    for (int i = 0; i < argc; ++i) RValue_Free(&values[i]);
    return result;
}

CallResult CallBuiltinText(const char* name, const char* text)
{
    RValue value;
    RValue_MakeString(&value, text);
    CallResult result = Call(name, &value, 1);
    RValue_Free(&value);
    return result;
}

// A result of another kind leaves real at 0.0, so without the kind check a test that expects 0
// would pass by accident.
double Check(const char* name, std::initializer_list<double> args)
{
    const CallResult result = CallBuiltin(name, args);
    EXPECT_EQ(result.kind, uint32_t(VALUE_REAL)) << name;
    return result.real;
}

CallResult ReadVariable(const char* name)
{
    RValue value;
    RValue_MakeUndefined(&value);
    EXPECT_TRUE(GetBuiltinVariable(nullptr, FindBuiltinVariable(name), ARRAY_INDEX_NONE, &value)) << name;
    return ResultOf(&value);
}

void WriteVariable(const char* name, double value)
{
    RValue written;
    RValue_MakeReal(&written, value);
    SetBuiltinVariable(nullptr, FindBuiltinVariable(name), ARRAY_INDEX_NONE, &written);
}

void WriteVariable(const char* name, const char* text)
{
    RValue written;
    RValue_MakeString(&written, text);
    SetBuiltinVariable(nullptr, FindBuiltinVariable(name), ARRAY_INDEX_NONE, &written);
    RValue_Free(&written);
}

void FakeKeyDown(int code, bool down)
{
    // The code must lie in 0 to 255, since it is used directly as the index.
    s_down[code] = down;
}

void FakeToggled(int code, bool on)
{
    s_toggled[code] = on;
}

void InputTest::SetUp()
{
    std::memset(s_down, 0, sizeof s_down);
    std::memset(s_toggled, 0, sizeof s_toggled);
    Keys_SetFake(&s_fake);
    RegisterAllFunctions();
    IO_UpdateFrame();
}

void InputTest::TearDown()
{
    Keys_SetFake(nullptr);
}

void UseOffscreenWindow()
{
    // The lambda runs on the first call only, and release() detaches the window from its owner so
    // that no destructor closes it. A failed creation is kept as null too, and later calls then
    // stop at the assertion below.
    static IWindow* window = [] {
        WindowDesc desc;
        desc.width = 64;
        desc.height = 48;
        std::string error;
        IWindow* made = Window_Create(desc, &error).release();
        EXPECT_NE(made, nullptr) << error;
        return made;
    }();
    ASSERT_NE(window, nullptr);
    GameWindow_SetMainThread();
    ProcessMessages(); // what making the window queued
}

bool SixteenSquareSprite(int32_t sprite, SpriteFacts* out)
{
    // For other sprites the answer is false and out is left untouched.
    if (sprite != 0) return false;
    out->frameCount = 1;
    out->width = 16;
    out->height = 16;
    return true;
}

#pragma once
// Input test support: window messages sent through the window procedure, built-ins called by
// name and built-in variables read and written as scripts reach them, the system's key state
// faked, and a window of SDL's offscreen driver for what needs the real event queue.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "core/RValue.h"
#include "platform/Window.h"

// Sends one message through the game window's procedure.
void Send(const WindowMessage& message);
WindowMessage KeyDown(int key, bool extended = false, bool repeat = false);
WindowMessage KeyUp(int key, bool extended = false);
WindowMessage Typed(const char* utf8);
WindowMessage ButtonDown(int button, int x = 0, int y = 0);
WindowMessage ButtonUp(int button, int x = 0, int y = 0);
WindowMessage MouseMove(int x, int y);
WindowMessage Wheel(int delta);

// A built-in's result: its kind and, for a real, its value; for a string, its text.
struct CallResult {
    uint32_t kind = VALUE_UNDEFINED;
    double real = 0.0;
    std::string text;
    void* pointer = nullptr;
};
CallResult CallBuiltin(const char* name, std::initializer_list<double> args);
CallResult CallBuiltinText(const char* name, const char* text);
CallResult CallBuiltinTexts(const char* name, std::initializer_list<const char*> texts);
double Check(const char* name, std::initializer_list<double> args);

CallResult ReadVariable(const char* name);
void WriteVariable(const char* name, double value);
void WriteVariable(const char* name, const char* text);

// The system's key state for the merge and the direct checks: codes set here are down or
// toggled until the next test (the fixture clears them).
void FakeKeyDown(int code, bool down);
void FakeToggled(int code, bool on);

// Every test of this binary starts from the runtime's reset and the runner's wiring, with the
// functions and variables registered and the fake key state in place of the system's. The
// first update has run, as the runner's first frame would: it takes what scripts set before it
// and drops what the window sent before it.
class InputTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

struct SpriteFacts;
// Sprite 0 for the sprite query: one 16 x 16 frame with its origin at the top left.
bool SixteenSquareSprite(int32_t sprite, SpriteFacts* out);

// The process's one window of SDL's offscreen driver, made on first use and kept to the end:
// the real event queue for posted keys and the clipboard's store. Closing the video driver
// would unload Mesa, whose allocations the leak check could neither reach nor name.
void UseOffscreenWindow();

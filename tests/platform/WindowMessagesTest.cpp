/*
 * Pushes SDL events onto the queue, or posts keys and quits, and checks the window messages that
 * the pump turns them into. The fixture keeps one hidden window for all its tests and brings it
 * back to a known size with an empty queue before each. Most tests push events, call Pump and
 * compare the text from Describe, where order matters as much as content. The size test instead
 * sets limits on the window and reads its size back.
 */
#include "platform/Window.h"

#include "platform/Keys.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>
#include <vector>

namespace {

// The runner's pump over SDL events pushed onto the queue of a hidden window (the test preset
// runs SDL's offscreen driver).
class WindowMessages : public testing::Test {
protected:
    void SetUp() override
    {
        // Kept to the end of the process: closing the video driver unloads Mesa, whose last
        // allocations the leak checker could then neither reach nor name.
        static IWindow* window = [] {
            // The release gives up ownership on purpose: the static pointer is filled by the first
            // test and reused by the later ones.
            WindowDesc desc;
            desc.width = 320;
            desc.height = 200;
            return Window_Create(desc, nullptr).release();
        }();
        m_window = window;
        ASSERT_NE(m_window, nullptr);
        // The window is shared, so limits and size from an earlier test would carry over. The
        // limits go first, as they would otherwise bound the new size; the touch test relies on
        // 320 by 200.
        m_window->SetSizeLimits(0, 0, 0, 0);
        m_window->SetSize(320, 200);
        Pump(); // what creating or resizing the window queued
    }

    std::vector<WindowMessage> Pump()
    {
        // The pump takes a plain function and a user pointer, so the lambda captures nothing and
        // reaches this vector through that pointer.
        std::vector<WindowMessage> messages;
        Window_PumpMessages([](const WindowMessage& message,
                               void* user) { static_cast<std::vector<WindowMessage>*>(user)->push_back(message); },
                            &messages);
        return messages;
    }

    // Zeroes the event before filling it, so that fields a test does not set have a known value.
    // The modifiers travel in the event itself; no modifier key has to be pressed first.
    SDL_Event Key(bool down, SDL_Scancode scancode, SDL_Keycode keycode, uint16_t mod, bool repeat = false)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat ? 1 : 0;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = keycode;
        event.key.keysym.mod = mod;
        return event;
    }

    IWindow* m_window = nullptr;
};

// Turns the messages into one comma-separated line, so that a single comparison checks kinds,
// codes, order and count. F4 pressed and released reads "down 115,up 115"; no messages give an
// empty string. Characters are printed as the number of their first byte, which keeps control
// characters readable in a failure.
std::string Describe(const std::vector<WindowMessage>& messages)
{
    std::string out;
    for (const WindowMessage& message : messages) {
        if (!out.empty()) out += ",";
        switch (message.kind) {
        case WindowMessageKind::KeyDown:
            out += "down " + std::to_string(message.virtualKey);
            break;
        case WindowMessageKind::KeyUp:
            out += "up " + std::to_string(message.virtualKey);
            break;
        case WindowMessageKind::Close:
            out += "close";
            break;
        case WindowMessageKind::KeyMenuEnter:
            out += "menu enter";
            break;
        case WindowMessageKind::DeviceChange:
            out += "devices";
            break;
        case WindowMessageKind::Char:
            out += "char " + std::to_string(uint8_t(message.text[0]));
            break;
        default:
            out += "other";
            break;
        }
    }
    return out;
}

// Discarded quit messages stop nothing, and the messages around them arrive; one left in the queue
// stops the pump.
TEST_F(WindowMessages, AQuitStopsThePumpUntilItIsDiscarded)
{
    // One quit is posted between the two key events and one after them, so the discard has to
    // remove quits from the middle and the end of the queue without touching the keys.
    SDL_Event down = Key(true, SDL_SCANCODE_F4, SDLK_F4, KMOD_NONE);
    SDL_Event up = Key(false, SDL_SCANCODE_F4, SDLK_F4, KMOD_NONE);
    SDL_PushEvent(&down);
    Window_PostQuitMessage();
    SDL_PushEvent(&up);
    Window_PostQuitMessage();
    Window_DiscardQuitMessages();
    std::vector<WindowMessage> messages;
    EXPECT_TRUE(
        Window_PumpMessages([](const WindowMessage& message,
                               void* user) { static_cast<std::vector<WindowMessage>*>(user)->push_back(message); },
                            &messages));
    EXPECT_EQ(Describe(messages), "down 115,up 115");
    Window_PostQuitMessage();
    // With a quit left in the queue the pump answers false, where the call above answered true.
    EXPECT_FALSE(Window_PumpMessages([](const WindowMessage&, void*) {}, nullptr));
}

// Alt+F4 replaces the key-down message with the close, yet the key-up still arrives. Alt+Enter
// keeps its key-down and adds the toggle request after it, but only on the first press: the same
// event marked as a repeat gives no request, so holding the keys does not flip the mode back and
// forth.
TEST_F(WindowMessages, AltF4ClosesAndAltEnterAsksForTheFullScreenToggle)
{
    struct Case {
        const char* name;
        SDL_Scancode scancode;
        SDL_Keycode keycode;
        uint16_t mod;
        bool repeat;
        const char* expected;
    } cases[] = {
        {"F4 alone is a key", SDL_SCANCODE_F4, SDLK_F4, KMOD_NONE, false, "down 115,up 115"},
        {"Alt+F4 is the close request", SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT, false, "close,up 115"},
        {"Alt+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_RALT, false, "down 13,menu enter,up 13"},
        {"a held Alt+Enter toggles once", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, true, "down 13,up 13"},
        {"Enter alone", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, false, "down 13,char 13,up 13"},
        {"Control+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL, false, "down 13,up 13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Event down = Key(true, c.scancode, c.keycode, c.mod, c.repeat);
        // The release is never marked as a repeat, even in the cases whose press is.
        SDL_Event up = Key(false, c.scancode, c.keycode, c.mod);
        SDL_PushEvent(&down);
        SDL_PushEvent(&up);
        EXPECT_EQ(Describe(Pump()), c.expected);
    }
}

// Text input carries printable characters only; the keys that type control characters type
// them as the window messages do, repeats included, but not with Control or Alt held.
TEST_F(WindowMessages, BackspaceTabEnterAndEscapeTypeTheirControlCharacters)
{
    struct Case {
        SDL_Scancode scancode;
        SDL_Keycode keycode;
        uint16_t mod;
        bool repeat;
        const char* expected;
    } cases[] = {
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, false, "down 8,char 8,up 8"},
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, true, "down 8,char 8,up 8"},
        {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, false, "down 9,char 9,up 9"},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, false, "down 13,char 13,up 13"},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, false, "down 27,char 27,up 27"},
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_LCTRL, false, "down 8,up 8"},
        {SDL_SCANCODE_A, SDLK_a, KMOD_NONE, false, "down 65,up 65"},
    };
    for (const Case& c : cases) {
        // The expected text names the case, since these cases have no name of their own.
        SCOPED_TRACE(c.expected);
        SDL_Event down = Key(true, c.scancode, c.keycode, c.mod, c.repeat);
        SDL_Event up = Key(false, c.scancode, c.keycode, c.mod);
        SDL_PushEvent(&down);
        SDL_PushEvent(&up);
        EXPECT_EQ(Describe(Pump()), c.expected);
    }
}

// A posted key arrives as its key would: the sided codes as the shared code with the extended
// bit of the right-hand key; a code no key produces is not sent.
TEST_F(WindowMessages, APostedKeyArrivesAsTheKeyItself)
{
    // Code 160 arrives as 16 without the extended bit, and 163 as 17 with it. The bit is not only
    // for sided keys: 0x25 and 0x90 carry it too.
    struct Case {
        int code;
        const char* expected;
        bool extended;
    } cases[] = {
        {65, "down 65,up 65", false}, {0x25, "down 37,up 37", true},   {160, "down 16,up 16", false},
        {163, "down 17,up 17", true}, {0x90, "down 144,up 144", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_TRUE(Keys_Post(c.code, true));
        EXPECT_TRUE(Keys_Post(c.code, false));
        const std::vector<WindowMessage> messages = Pump();
        EXPECT_EQ(Describe(messages), c.expected);
        // Stops here when nothing arrived, because the next line reads the first message.
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages[0].extended, c.extended);
    }
    // The refused codes must also leave nothing in the queue, which the empty pump afterwards
    // shows.
    for (int code : {0, 7, 0xFF, 300, -1}) EXPECT_FALSE(Keys_Post(code, true)) << code;
    EXPECT_EQ(Describe(Pump()), "");
}

// SDL gives touch positions as fractions of the window, and the messages carry pixels. In the 320
// by 200 window, 0.5 and 0.25 become 160 and 50, and 1.0 and 1.0 become 320 and 200, the far edge
// itself.
TEST_F(WindowMessages, TouchContactsArrivePointerMessagesInClientPixels)
{
    struct Case {
        Uint32 type;
        float x, y;
        WindowMessageKind kind;
        int wantX, wantY;
    } cases[] = {
        {SDL_FINGERDOWN, 0.5f, 0.25f, WindowMessageKind::PointerDown, 160, 50},
        {SDL_FINGERMOTION, 0.75f, 0.5f, WindowMessageKind::PointerUpdate, 240, 100},
        {SDL_FINGERUP, 1.0f, 1.0f, WindowMessageKind::PointerUp, 320, 200},
    };
    // The only window there is: the first id SDL knows.
    uint32_t windowId = 0;
    // The fixture has no SDL id for its window, so the ids are tried from 1 until one names a
    // window; 0 stays as the mark for none found.
    for (uint32_t id = 1; id < 64 && windowId == 0; ++id)
        if (SDL_GetWindowFromID(id) != nullptr) windowId = id;
    ASSERT_NE(windowId, 0u);
    for (const Case& c : cases) {
        SDL_Event event{};
        event.type = c.type;
        // 0x30007 has 7 in its low 16 bits, the pointer id expected below.
        event.tfinger.fingerId = 0x30007; // only the low 16 bits name the contact
        event.tfinger.windowID = windowId;
        event.tfinger.x = c.x;
        event.tfinger.y = c.y;
        SDL_PushEvent(&event);
        const std::vector<WindowMessage> messages = Pump();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].kind, c.kind);
        EXPECT_EQ(messages[0].pointerId, 7);
        EXPECT_EQ(messages[0].x, c.wantX);
        EXPECT_EQ(messages[0].y, c.wantY);
    }
}

TEST_F(WindowMessages, AJoystickComingOrGoingIsADeviceChange)
{
    // Joystick and game controller events end in the same message, which does not say which device
    // came or went.
    for (Uint32 type : {SDL_JOYDEVICEADDED, SDL_JOYDEVICEREMOVED, SDL_CONTROLLERDEVICEADDED}) {
        SCOPED_TRACE(type);
        SDL_Event event{};
        event.type = type;
        SDL_PushEvent(&event);
        EXPECT_EQ(Describe(Pump()), "devices");
    }
}

// Width and height are bounded separately: 100 by 100 under a minimum of 300 by 150 becomes 300 by
// 150, and 2000 by 1000 over a maximum of 800 by 600 becomes 800 by 600. With all four limits at
// 0, 100 by 1500 stays as asked.
TEST_F(WindowMessages, SizeLimitsBoundTheClientSizeAndZeroLeavesASideFree)
{
    struct Case {
        const char* name;
        int minWidth, minHeight, maxWidth, maxHeight;
        int width, height;
        int wantWidth, wantHeight;
    } cases[] = {
        {"below the minimum", 300, 150, 800, 600, 100, 100, 300, 150},
        {"above the maximum", 300, 150, 800, 600, 2000, 1000, 800, 600},
        {"within", 300, 150, 800, 600, 640, 480, 640, 480},
        {"no limits", 0, 0, 0, 0, 100, 1500, 100, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The limits are set before the size, so that the request is measured against this case's
        // limits and not the previous one's.
        m_window->SetSizeLimits(c.minWidth, c.minHeight, c.maxWidth, c.maxHeight);
        m_window->SetSize(c.width, c.height);
        int width = 0, height = 0;
        m_window->GetSize(&width, &height);
        EXPECT_EQ(width, c.wantWidth);
        EXPECT_EQ(height, c.wantHeight);
    }
}

} // namespace

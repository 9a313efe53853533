#pragma once
// The gamepad database fixture on SDL's own joysticks: the runner's SDL back end started on the
// offscreen window, its discovery events taken, and everything put back after the test. The
// window counts as active meanwhile: the runner updates its standard pads, and sends their motors,
// only while it is, whatever an earlier test left.

#include <gtest/gtest.h>

#include "GamepadDatabaseTestSupport.h"
#include "GamepadTestSupport.h"
#include "InputTestSupport.h"
#include "gfx/GraphicsDevice.h"
#include "input/Gamepad.h"

class GamepadSdlTest : public GamepadDatabaseTest {
protected:
    void SetUp() override
    {
        GamepadDatabaseTest::SetUp();
        UseOffscreenWindow();
        m_wasActive = g_GraphicsDevice.windowActive;
        g_GraphicsDevice.windowActive = true;
        GamepadHardware_Set(GamepadHardware_Sdl());
        Gamepad_LoadBackEnd();
        ASSERT_TRUE(Gamepad_IsSupported());
        Gamepad_Start(true);
        TakeGamepadEvents();
    }
    void TearDown() override
    {
        Gamepad_Shutdown();
        GamepadHardware_Set(nullptr);
        TakeGamepadEvents();
        g_GraphicsDevice.windowActive = m_wasActive;
        GamepadDatabaseTest::TearDown();
    }

private:
    bool m_wasActive = false;
};

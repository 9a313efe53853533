// The game played end to end by the runner itself: this program links what the runner program
// links (so its code manifest is the runner's, which the built game.dat was packed against) and
// runs Runner_Main on the built game.dat, windowed under SDL's offscreen driver on llvmpipe with
// the dummy audio driver, from the game room without any input until the round is lost and the
// loss room starts.
//
// The harness (GameEndToEndSupport.h) starts the runner under a stepping clock, so every frame is
// 16,667 microseconds long and every run takes the same course, and begins it in the game room.
// The game begins on its title, which waits for a key: the harness leaves it at once, its clock
// begun the title's frames early so that the game room starts at the time a game begun there
// would, and randomise draws the same seed.
//
// In each pacing wait, between two frames, the harness reads the world the last frame left:
// spawns with their kind and lane, state changes, strikes on towers, shots, hits and kills, gold,
// score, the level, the sounds that started and the room. The log equals the golden file
// (expected.log) and a second run's. Three frames are read back and compared with reference
// images within 2 per channel: the first frame, the first frame that shows a hit flash with
// projectiles in flight, and the loss fade at half opacity. A recorded run through the shop is
// ShopRunTest.cpp.
//
// The game's extension: the build packs its library beside game.dat, and game start runs the
// library's initialisation (native_cursor_preinit, which hands the extension the window) and the
// script file's (native_cursor_compat_preinit), windowed and headless. On an X server of its own
// (GAME_E2E_X11=1, SDL's X11 driver: game_cursor_xvfb) window_set_cursor_sprite puts a frame of
// the game's sprite, with its hot spot, into the server's cursor, and a pointer warped by another
// program is where the desktop's mouse reads it.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <SDL.h>
#include <dlfcn.h>

#include "GameEndToEndSupport.h"
#include "NativeCursorTesting.h"
#include "ScratchSaveArea.h"
#include "platform/Window.h"
#include "runner/shell/MainLoop.h"
#include "runner/shell/Startup.h"
#include "runner/world/FrameClock.h"
#include "script/Kit.h"
#include "sprite/ReadPNG.h"

// Last: Xlib's macros would take the names of what comes before.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#undef Status
#undef None
#undef Bool

namespace {

namespace fs = std::filesystem;
using namespace twl;
using namespace game_e2e;

const Name n_g_native_cursor_dirn("g_native_cursor_dirn");
const Name n___native_cursor_compat_current("__native_cursor_compat_current");
const Function f_window_handle("window_handle");
const Function f_variable_global_exists("variable_global_exists");
const Function f_asset_get_index("asset_get_index");

// One run to the loss room, the world logged between frames.
RunRecord PlayOnce(uint64_t lead)
{
    RunRecord record;
    WorldLog world(record);
    record.exitCode = RunBuiltGame(
        {}, [&] { world.BetweenFrames(); }, nullptr, lead);
    return record;
}

TEST(GameEndToEnd, TheRoundIsPlayedToTheLossTheSameWayEveryRun)
{
    ASSERT_TRUE(fs::exists(GAME_DATA_FILE)) << "the build packs game.dat beside the runner: " << GAME_DATA_FILE;
    const uint64_t lead = FramesBeforeTheGameRoom();
    const RunRecord first = PlayOnce(lead);
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_EQ(first.firstRoom, int32_t(game::kRoomTitle)) << "the game begins on its title";
    EXPECT_TRUE(first.reachedLoss) << "no loss room within " << kFrameLimit << " frames";
    EXPECT_TRUE(first.steadyFrames) << "a frame was not 16,667 microseconds long";
    CompareWithGolden(first.log, "expected.log");
    ComparePictures(first, {"first_frame", "hit_flash", "fade_half"});

    const RunRecord second = PlayOnce(lead);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(second.log == first.log) << "the second run took another course";
}

// The extension's library beside the built game.dat, held open by the harness so that what it saw
// outlives the runner's runs (the runner's load of the same file is this one).
class BuiltExtension {
public:
    static fs::path Path() { return fs::path(GAME_DATA_FILE).parent_path() / "libnative_cursor.so"; }
    BuiltExtension() : m_library(dlopen(Path().c_str(), RTLD_NOW | RTLD_LOCAL))
    {
        if (m_library != nullptr)
            m_status = reinterpret_cast<NativeCursorTestStatusFunction>(dlsym(m_library, kNativeCursorTestStatus));
    }
    ~BuiltExtension()
    {
        if (m_library != nullptr) dlclose(m_library);
    }
    BuiltExtension(const BuiltExtension&) = delete;
    BuiltExtension& operator=(const BuiltExtension&) = delete;
    bool Loaded() const { return m_status != nullptr; }
    NativeCursorTestStatus Status() const
    {
        NativeCursorTestStatus status{};
        if (m_status != nullptr) m_status(&status);
        return status;
    }

private:
    void* m_library;
    NativeCursorTestStatusFunction m_status = nullptr;
};

// What a run's first frames left of the two initialisations.
struct StartSeen {
    bool seen = false;
    NativeCursorTestStatus status{};
    const void* window = nullptr;
    bool compatDeclared = false;
    bool compatUndefined = false;
    double searchDirectories = 0;
};

TEST(GameEndToEnd, GameStartRunsTheExtensionsInitialisationsWindowedAndHeadless)
{
    ASSERT_TRUE(fs::is_regular_file(BuiltExtension::Path())) << "the build packs the library beside game.dat";
    const BuiltExtension extension;
    ASSERT_TRUE(extension.Loaded()) << dlerror();
    const int32_t starts = extension.Status().starts;

    StartSeen windowed;
    const int exitCode = RunBuiltGame({}, [&] {
        if (g_RunState != 1 || g_FrameClock.frameCount < 1) return;
        windowed.seen = true;
        windowed.status = extension.Status();
        windowed.window = Call(f_window_handle, nullptr, nullptr).Raw()->AsPtr();
        windowed.compatDeclared = bool(
            Call(f_variable_global_exists, nullptr, nullptr, String("__native_cursor_compat_current")));
        windowed.compatUndefined = GetGlobal(n___native_cursor_compat_current).IsUndefined();
        windowed.searchDirectories = GetGlobal(n_g_native_cursor_dirn).ToReal();
        g_RunState = 0;
    });
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(windowed.seen);
    EXPECT_EQ(windowed.status.starts, starts + 1);
    EXPECT_NE(windowed.window, nullptr);
    EXPECT_EQ(windowed.status.window, windowed.window) << "native_cursor_preinit_raw got window_handle()";
    EXPECT_EQ(windowed.status.flag, 1);
    EXPECT_EQ(windowed.searchDirectories, 3);
    EXPECT_TRUE(windowed.compatDeclared && windowed.compatUndefined);

    // Headless: no window, a null pointer, which the extension takes.
    EXPECT_EQ(RunBuiltGame({"-headless"}, [] {}), 0);
    const NativeCursorTestStatus headless = extension.Status();
    EXPECT_EQ(headless.starts, starts + 2);
    EXPECT_EQ(headless.window, nullptr);
    EXPECT_EQ(headless.flag, 1);
    EXPECT_EQ(headless.onX11, 0);
}

// A frame of a strip PNG of the game's sprites, premultiplied as the X server keeps a cursor's
// pixels: 0xAARRGGBB, rows from the top.
std::vector<uint32_t> PremultipliedFrame(const fs::path& strip, int frames, int frame, int* width, int* height)
{
    const std::string file = ReadWholeFile(strip);
    int w = 0, h = 0;
    const uint8_t* rgba = ReadPNG_Decode(reinterpret_cast<const uint8_t*>(file.data()), uint32_t(file.size()), &w, &h,
                                         false);
    std::vector<uint32_t> pixels;
    if (rgba == nullptr) return pixels;
    *width = w / frames;
    *height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < *width; ++x) {
            const uint8_t* p = rgba + (size_t(y) * w + size_t(frame) * *width + x) * 4;
            const auto scale = [&](uint8_t c) { return uint32_t((c * p[3] + 127) / 255); };
            pixels.push_back(uint32_t(p[3]) << 24 | scale(p[0]) << 16 | scale(p[1]) << 8 | scale(p[2]));
        }
    ReadPNG_FreeContext();
    return pixels;
}

struct ServerCursor {
    int width = 0, height = 0, xhot = 0, yhot = 0;
    std::vector<uint32_t> pixels;
};

ServerCursor ReadServerCursor(Display* display)
{
    ServerCursor cursor;
    XSync(display, 0);
    if (XFixesCursorImage* image = XFixesGetCursorImage(display)) {
        cursor.width = image->width;
        cursor.height = image->height;
        cursor.xhot = image->xhot;
        cursor.yhot = image->yhot;
        for (int i = 0; i < image->width * image->height; ++i) cursor.pixels.push_back(uint32_t(image->pixels[i]));
        XFree(image);
    }
    return cursor;
}

TEST(GameCursorOnX11, WindowSetCursorSpritePutsTheFramesPixelsAndHotSpotIntoTheServersCursor)
{
    if (std::getenv("GAME_E2E_X11") == nullptr) GTEST_SKIP() << "on an X server of its own only (game_cursor_xvfb)";
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X server";
    int eventBase = 0, errorBase = 0;
    ASSERT_TRUE(XFixesQueryExtension(display, &eventBase, &errorBase));
    int width = 0, height = 0;
    const std::vector<uint32_t> frame3 = PremultipliedFrame(fs::path(GAME_SOURCE_DIR) / "sprites" / "spr_weapon.png", 9,
                                                            3, &width, &height);
    ASSERT_EQ(frame3.size(), size_t(width) * height);

    ServerCursor before, shown, reentered, normal;
    NativeCursorTestStatus status{};
    const BuiltExtension extension;
    const int exitCode = RunBuiltGame({}, [&] {
        if (g_RunState != 1) return;
        auto* window = static_cast<SDL_Window*>(Call(f_window_handle, nullptr, nullptr).Raw()->AsPtr());
        switch (g_FrameClock.frameCount) {
        case 2: {
            SDL_WarpMouseInWindow(window, 100, 100);
            before = ReadServerCursor(display);
            const Value sprite = Call(f_asset_get_index, nullptr, nullptr, String("spr_weapon"));
            Call(twl_Script_window_set_cursor_sprite, nullptr, nullptr, sprite, Real(3));
            status = extension.Status();
            shown = ReadServerCursor(display);
            break;
        }
        // The pointer leaves the window and comes back: SDL, seeing it enter, sets its own cursor on
        // the window again, and the extension's must still be the one shown.
        case 3:
            SDL_WarpMouseGlobal(1200, 1000);
            break;
        case 5:
            SDL_WarpMouseInWindow(window, 120, 80);
            break;
        case 7:
            reentered = ReadServerCursor(display);
            Call(twl_Script_window_set_cursor_normal, nullptr, nullptr);
            normal = ReadServerCursor(display);
            g_RunState = 0;
            break;
        default:
            break;
        }
    });
    XCloseDisplay(display);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(status.onX11, 1);
    EXPECT_NE(status.shown, 0u);
    EXPECT_EQ(shown.width, width);
    EXPECT_EQ(shown.height, height);
    EXPECT_EQ(shown.xhot, 8);
    EXPECT_EQ(shown.yhot, 12);
    ASSERT_EQ(shown.pixels.size(), frame3.size());
    size_t differing = 0;
    for (size_t i = 0; i < frame3.size(); ++i) differing += shown.pixels[i] != frame3[i];
    EXPECT_EQ(differing, 0u) << "of " << frame3.size() << " pixels";
    EXPECT_FALSE(shown.pixels == before.pixels);
    EXPECT_TRUE(reentered.pixels == shown.pixels && reentered.xhot == shown.xhot && reentered.yhot == shown.yhot);
    // The default cursor again: the one SDL showed before.
    EXPECT_EQ(normal.width, before.width);
    EXPECT_EQ(normal.height, before.height);
    EXPECT_TRUE(normal.pixels == before.pixels);
}

// Input is updated between runs too (an input script is converted so): with the video closed the
// global mouse reads as none, rather than through the X display the run let go of.
TEST(GameCursorOnX11, TheGlobalMouseReadsAsNoneOnceARunHasClosedTheVideo)
{
    if (std::getenv("GAME_E2E_X11") == nullptr) GTEST_SKIP() << "on an X server of its own only (game_cursor_xvfb)";
    const int exitCode = RunBuiltGame({}, [] {
        if (g_RunState == 1 && g_FrameClock.frameCount >= 1) g_RunState = 0;
    });
    EXPECT_EQ(exitCode, 0);
    ASSERT_FALSE(SDL_WasInit(SDL_INIT_VIDEO));
    int x = -1, y = -1;
    Window_GetGlobalMouse(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    Window_WarpMouseGlobal(10, 10);
}

// A pointer another program warps into the window (as automation and remote-control tools move it,
// with no motion of the device) is where the desktop's mouse reads it: the input library places
// its cursor from that, so the game's cursor follows a warped pointer as it follows a moved one.
TEST(GameCursorOnX11, APointerWarpedByAnotherProgramIsWhereTheGlobalMouseReadsIt)
{
    if (std::getenv("GAME_E2E_X11") == nullptr) GTEST_SKIP() << "on an X server of its own only (game_cursor_xvfb)";
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X server";
    struct Place {
        int x = -1, y = -1;
    } seen[2], window;
    const int exitCode = RunBuiltGame({}, [&] {
        if (g_RunState != 1) return;
        auto* shown = static_cast<SDL_Window*>(Call(f_window_handle, nullptr, nullptr).Raw()->AsPtr());
        const int frame = int(g_FrameClock.frameCount);
        // Two warps, each read a few frames later, as the frames between read the global mouse.
        if (frame == 2 || frame == 6) {
            SDL_GetWindowPosition(shown, &window.x, &window.y);
            const int step = frame == 2 ? 0 : 1;
            XWarpPointer(display, 0, DefaultRootWindow(display), 0, 0, 0, 0, window.x + 150 + 30 * step,
                         window.y + 90 + 20 * step);
            XSync(display, 0);
        } else if (frame == 5 || frame == 9) {
            Window_GetGlobalMouse(&seen[frame == 5 ? 0 : 1].x, &seen[frame == 5 ? 0 : 1].y);
            if (frame == 9) g_RunState = 0;
        }
    });
    XCloseDisplay(display);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(seen[0].x - window.x, 150);
    EXPECT_EQ(seen[0].y - window.y, 90);
    EXPECT_EQ(seen[1].x - window.x, 180);
    EXPECT_EQ(seen[1].y - window.y, 110);
}

// The built game.dat holds this program's code indices only if its manifest is the runner's.
TEST(GameEndToEnd, ThisProgramsManifestIsTheRunners)
{
    EXPECT_EQ(ReadWholeFile(TWL_CODE_MANIFEST_PATH), ReadWholeFile(RUNNER_CODE_MANIFEST, "(no runner manifest)"));
}

} // namespace

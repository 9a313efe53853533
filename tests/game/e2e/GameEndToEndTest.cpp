// The game played end to end by the runner itself: this program links what the runner program
// links (so its code manifest is the runner's, which the built game.dat was packed against) and
// runs Runner_Main on the built game.dat, windowed under SDL's offscreen driver on llvmpipe with
// the dummy audio driver, from the game room without any input until the round is lost and the
// loss room starts.
//
// The clock is installed before Runner_Main: reads do not move it, and the frame's pacing wait
// (one a frame; -sleepmargin 0 leaves the whole wait to the timer, so nothing spins on the clock)
// moves it to the next frame's start, 16,667 microseconds on. So every frame is 16,667
// microseconds long and the start-up reads the same time every run, whatever else ran on the
// machine: randomise draws the same seed and the game takes the same course.
//
// In each pacing wait, between two frames, the harness reads the world the last frame left:
// spawns with their kind and lane, state changes, strikes on towers, shots, hits and kills, gold,
// score, the level, the sounds that started and the room. The log equals the golden file
// (expected.log) and a second run's. Three frames are read back and compared with reference
// images within 2 per channel: the first frame, the first frame that shows a hit flash with
// projectiles in flight, and the loss fade at half opacity.
//
// GAME_E2E_UPDATE=1 writes the golden log instead; GFX_UPDATE_REFERENCES=1 writes the images
// (reference/*.png).
//
// The game's extension: the build packs its library beside game.dat, and game start runs the
// library's initialisation (native_cursor_preinit, which hands the extension the window) and the
// script file's (native_cursor_compat_preinit), windowed and headless. On an X server of its own
// (GAME_E2E_X11=1, SDL's X11 driver: game_cursor_xvfb) window_set_cursor_sprite puts a frame of
// the game's sprite, with its hot spot, into the server's cursor.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>
#include <dlfcn.h>

#include "GfxTestSupport.h"
#include "Pack.h"
#include "ScratchSaveArea.h"
#include "audio/AudioVoice.h"
#include "core/MemoryManager.h"
#include "gfx/Frame.h"
#include "gfx/ReadBack.h"
#include "sprite/ReadPNG.h"
#include "sprite/WritePNG.h"
#include "platform/Clock.h"
#include "runner/shell/MainLoop.h"
#include "runner/shell/Startup.h"
#include "runner/world/FrameClock.h"
#include "runner/world/Instance.h"
#include "runner/world/Room.h"
#include "runner/world/RoomList.h"
#include "script/Kit.h"
#include "NativeCursorTesting.h"

// Last: Xlib's macros would take the names of what comes before.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#undef Status
#undef None
#undef Bool

namespace {

namespace fs = std::filesystem;
using namespace twl;
using namespace twl::literals;

constexpr int64_t kFrameMicroseconds = 16'667;
// The round ends long before this: the first enemy in an open lane walks 624 pixels at 0.5 a step.
constexpr uint64_t kFrameLimit = 6'000;
constexpr int kWidth = 640;
constexpr int kHeight = 360;

constexpr int32_t kObjController = 0;
constexpr int32_t kObjEnemy = 4;
constexpr int32_t kObjProjectile = 5;
constexpr int32_t kObjTower = 6;
constexpr int32_t kRoomLoss = 2;

const Name n_name("name");
const Name n_hp("hp");
const Name n_fsm("fsm");
const Name n_get_current_state("get_current_state");
const Name n_level("level");
const Name n_fade_alpha("fade_alpha");
const Name n_damage_timer("damage_timer");
const Name n_gold("gold");
const Name n_score("score");
const Name n_damage("damage");
const Name n_g_native_cursor_dirn("g_native_cursor_dirn");
const Name n___native_cursor_compat_current("__native_cursor_compat_current");
const Function f_window_handle("window_handle");
const Function f_variable_global_exists("variable_global_exists");
const Function f_asset_get_index("asset_get_index");

std::string Number(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// Reads do not move it; the owner's wait moves it to the first frame start at or after the end of
// the wait, then lets the harness read the world. Other threads (the collector, audio, the job
// workers) read it as it stands and wait a little real time.
class FrameStepClock final : public IClockSource {
public:
    explicit FrameStepClock(std::function<void()> betweenFrames)
        : m_owner(std::this_thread::get_id()), m_betweenFrames(std::move(betweenFrames))
    {}

    int64_t NowMicroseconds() override { return m_now.load(); }
    void WaitMicroseconds(int64_t microseconds) override
    {
        if (std::this_thread::get_id() != m_owner) {
            std::this_thread::sleep_for(std::chrono::microseconds(std::min<int64_t>(microseconds, 1000)));
            return;
        }
        const int64_t end = m_now.load() + microseconds - kOrigin;
        m_now = kOrigin + (end + kFrameMicroseconds - 1) / kFrameMicroseconds * kFrameMicroseconds;
        ++m_waits;
        m_betweenFrames();
    }
    int Waits() const { return m_waits; }

private:
    static constexpr int64_t kOrigin = 1'000'000;
    std::atomic<int64_t> m_now{kOrigin};
    const std::thread::id m_owner;
    std::function<void()> m_betweenFrames;
    int m_waits = 0;
};

struct UnitSeen {
    std::string state;
    double hp;
};

struct Picture {
    std::string name;
    std::vector<Rgba> pixels;
    uint64_t frame = 0;
};

// What one run logged and read back.
struct RunRecord {
    std::string log;
    std::vector<Picture> pictures;
    int exitCode = -1;
    bool reachedLoss = false;
    bool steadyFrames = true;
};

// Reads the world between frames and writes the log lines of what changed.
class WorldLog {
public:
    explicit WorldLog(RunRecord& record) : m_record(record) {}

    void BetweenFrames()
    {
        if (g_RunState != 1 || Run_Room == nullptr) return;
        m_frame = g_FrameClock.frameCount;
        if (m_frame > 0 && g_FrameClock.deltaTime != kFrameMicroseconds) m_record.steadyFrames = false;
        ReadRoom();
        ReadGlobals();
        ReadUnits();
        ReadSounds();
        ReadPictures();
        if (Run_RoomIndex == kRoomLoss || m_frame >= kFrameLimit) {
            m_record.reachedLoss = Run_RoomIndex == kRoomLoss;
            g_RunState = 0; // the main loop ends after this wait, and the runner shuts down
        }
    }

private:
    void Line(const std::string& text) { m_record.log += std::to_string(m_frame) + " " + text + "\n"; }

    void ReadRoom()
    {
        if (Run_RoomIndex == m_room) return;
        m_room = Run_RoomIndex;
        Line("room " + std::to_string(m_room));
        m_units.clear();
    }

    void ReadGlobals()
    {
        const double gold = GetGlobal(n_gold).ToReal();
        const double score = GetGlobal(n_score).ToReal();
        if (gold != m_gold) Line("gold " + Number(gold));
        if (score != m_score) Line("score " + Number(score));
        m_gold = gold;
        m_score = score;
    }

    void ReadUnits()
    {
        std::map<int32_t, UnitSeen> now;
        for (CInstance* instance = Run_Room->m_activeFirst; instance != nullptr; instance = instance->m_roomNext) {
            if ((instance->m_instanceFlags & INSTANCE_GONE) != 0) continue;
            const int32_t object = instance->m_objectIndex;
            if (object == kObjController) ReadController(instance);
            if (object != kObjEnemy && object != kObjProjectile && object != kObjTower) continue;
            const std::string state = CallMember(Get(instance, n_fsm), n_get_current_state, nullptr).ToText();
            const double hp = object == kObjProjectile ? 0 : Get(instance, n_hp).ToReal();
            const int32_t id = instance->m_id;
            now[id] = {state, hp};
            const std::string who = std::to_string(id);
            const auto seen = m_units.find(id);
            if (seen == m_units.end()) {
                const std::string at = Number(instance->m_x) + "," + Number(instance->m_y);
                if (object == kObjEnemy)
                    Line("spawn " + who + " " + Get(instance, n_name).ToText() + " lane " + Number(instance->m_y));
                else if (object == kObjTower)
                    Line("tower " + who + " " + Get(instance, n_name).ToText() + " at " + at);
                else
                    Line("shot " + who + " damage " + Number(Get(instance, n_damage).ToReal()) + " at " + at);
                if (state != "idle" && state != "normal") Line("state " + who + " " + state);
                continue;
            }
            const std::string where = " at " + Number(instance->m_x);
            if (object == kObjTower && hp < seen->second.hp) Line("strike " + who + " hp " + Number(hp));
            if (object == kObjEnemy && hp < seen->second.hp) Line("hit " + who + " hp " + Number(hp) + where);
            if (state != seen->second.state) {
                const bool killed = object == kObjEnemy && state == "dead" && hp == 0;
                Line((killed ? "kill " : "state ") + who + " " + seen->second.state + " -> " + state + where);
            }
        }
        for (const auto& [id, unit] : m_units)
            if (now.find(id) == now.end()) Line("gone " + std::to_string(id));
        m_units = std::move(now);
    }

    void ReadController(CInstance* controller)
    {
        const double level = Get(controller, n_level).ToReal();
        if (level != m_level) Line("level " + Number(level));
        m_level = level;
        m_fade = Get(controller, n_fade_alpha).ToReal();
    }

    void ReadSounds()
    {
        std::map<int32_t, int32_t> started;
        const cOwningArrayDelete<CNoise>& voices = Audio_Voices();
        for (uint64_t i = 0; i < voices.m_length; ++i) {
            const CNoise* voice = voices.m_pArray[i];
            if (voice != nullptr && voice->voiceId > m_lastVoice) started[voice->voiceId] = voice->sound;
        }
        for (const auto& [id, sound] : started) {
            Line("sound " + std::to_string(sound));
            m_lastVoice = std::max(m_lastVoice, id);
        }
    }

    // The frame just drawn, once each: the first; the first with an enemy drawn in its hit flash
    // and a projectile in flight; the fade at half opacity.
    void ReadPictures()
    {
        if (m_frame == 1) Take("first_frame");
        if (!Taken("hit_flash") && Run_RoomIndex != kRoomLoss) {
            bool flash = false, flying = false;
            for (CInstance* instance = Run_Room->m_activeFirst; instance; instance = instance->m_roomNext) {
                if ((instance->m_instanceFlags & INSTANCE_GONE) != 0) continue;
                if (instance->m_objectIndex == kObjEnemy && Get(instance, n_damage_timer).ToReal() > 0) flash = true;
                if (instance->m_objectIndex == kObjProjectile &&
                    CallMember(Get(instance, n_fsm), n_get_current_state, nullptr) == "normal"_s)
                    flying = true;
            }
            if (flash && flying) Take("hit_flash");
        }
        if (std::fabs(m_fade - 0.5) < 1e-9 && !Taken("fade_half")) Take("fade_half");
    }

    bool Taken(const std::string& name) const
    {
        for (const Picture& picture : m_record.pictures)
            if (picture.name == name) return true;
        return false;
    }

    void Take(const std::string& name)
    {
        uint32_t width = kWidth, height = kHeight;
        uint8_t* pixels = GR_D3D_GrabScreen(0, 0, 0, 0, &width, &height);
        Picture picture{name, {}, m_frame};
        if (pixels != nullptr) {
            picture.pixels.resize(size_t(width) * height);
            std::memcpy(picture.pixels.data(), pixels, picture.pixels.size() * 4);
            MemoryManager::Free(pixels);
        }
        Line("picture " + name);
        m_record.pictures.push_back(std::move(picture));
    }

    RunRecord& m_record;
    uint64_t m_frame = 0;
    int32_t m_room = -1;
    double m_gold = -1, m_score = -1, m_level = -1, m_fade = 0;
    int32_t m_lastVoice = 0;
    std::map<int32_t, UnitSeen> m_units;
};

// One run of the runner on the built game.dat with the arguments after the program's and the data
// file's, its save area in a folder of its own, betweenFrames called in each pacing wait; its exit
// code.
int RunBuiltGame(const std::vector<std::string>& more, const std::function<void()>& betweenFrames)
{
    const ScratchSaveArea scratch("game_e2e");
    FrameStepClock clock(betweenFrames);
    ScopedClockSource installed(clock);
    // At the offscreen display's 60 Hz the runner would pace by waiting for the refresh (a
    // sleep, then a wait for the next refresh: two waits a frame); the timer's pacing, as
    // display_set_timing_method(0) asks for it, with no refresh to wait for after a frame
    // that presents nothing (one whose step changed the room), makes one wait a frame.
    g_FramePacing.sleepTiming = true;
    g_FramePacing.swapInterval = 0;
    std::vector<std::string> arguments = {"runner", "-game", GAME_DATA_FILE, "-sleepmargin", "0"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int exitCode = Runner_Main(int(argv.size() - 1), argv.data());
    g_FramePacing.sleepTiming = false;
    g_FramePacing.swapInterval = 1;
    return exitCode;
}

// One run to the loss room, the world logged between frames.
RunRecord PlayOnce()
{
    RunRecord record;
    WorldLog world(record);
    record.exitCode = RunBuiltGame({}, [&] { world.BetweenFrames(); });
    return record;
}

// The log as a file beside the test, or written there when asked.
void CompareWithGolden(const std::string& log)
{
    const fs::path golden = fs::path(GAME_E2E_DIR) / "expected.log";
    if (std::getenv("GAME_E2E_UPDATE")) {
        std::ofstream(golden, std::ios::binary) << log;
        ADD_FAILURE() << "wrote the golden log " << golden;
        return;
    }
    const std::string expected = ReadWholeFile(golden, "(no golden log)");
    if (log == expected) return;
    // The first line that differs says where the course changed.
    std::istringstream a(expected), b(log);
    std::string left, right;
    int line = 1;
    while (std::getline(a, left) && std::getline(b, right) && left == right) ++line;
    ADD_FAILURE() << "the log differs from " << golden << " at line " << line << ":\n  expected: " << left
                  << "\n  logged:   " << right;
}

// The picture against reference/<name>.png within 2 per channel; on failure the picture and a
// map of the differing pixels are written under gfx-failures/. With GFX_UPDATE_REFERENCES set the
// picture becomes the reference instead.
::testing::AssertionResult CompareWithReference(const Picture& picture)
{
    const fs::path path = fs::path(GAME_E2E_DIR) / "reference" / (picture.name + ".png");
    const auto* pixels = reinterpret_cast<const uint8_t*>(picture.pixels.data());
    if (std::getenv("GFX_UPDATE_REFERENCES")) {
        std::vector<uint8_t> png;
        if (!WritePNG_ToMemory(pixels, kWidth, kHeight, &png, 9)) return ::testing::AssertionFailure() << "no PNG";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        return ::testing::AssertionFailure() << "wrote the reference " << path;
    }
    const std::string file = ReadWholeFile(path);
    int width = 0, height = 0;
    const uint8_t* decoded = ReadPNG_Decode(reinterpret_cast<const uint8_t*>(file.data()), uint32_t(file.size()),
                                            &width, &height, false);
    if (decoded == nullptr || width != kWidth || height != kHeight)
        return ::testing::AssertionFailure()
               << "no reference image of " << kWidth << " x " << kHeight << " at " << path;
    std::vector<Rgba> reference(size_t(width) * height);
    std::memcpy(reference.data(), decoded, reference.size() * 4);
    ReadPNG_FreeContext();
    return GfxTest_ComparePixels(
        picture.name, picture.pixels, kWidth, kHeight,
        [&](uint32_t x, uint32_t y) { return reference[size_t(y) * kWidth + x]; }, 2);
}

TEST(GameEndToEnd, TheRoundIsPlayedToTheLossTheSameWayEveryRun)
{
    ASSERT_TRUE(fs::exists(GAME_DATA_FILE)) << "the build packs game.dat beside the runner: " << GAME_DATA_FILE;
    const RunRecord first = PlayOnce();
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_TRUE(first.reachedLoss) << "no loss room within " << kFrameLimit << " frames";
    EXPECT_TRUE(first.steadyFrames) << "a frame was not 16,667 microseconds long";
    CompareWithGolden(first.log);
    ASSERT_EQ(first.pictures.size(), 3u) << first.log;
    for (const Picture& picture : first.pictures) {
        SCOPED_TRACE(picture.name + " of frame " + std::to_string(picture.frame));
        ASSERT_EQ(picture.pixels.size(), size_t(kWidth) * kHeight);
        EXPECT_TRUE(CompareWithReference(picture));
    }

    const RunRecord second = PlayOnce();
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

// The built game.dat holds this program's code indices only if its manifest is the runner's.
TEST(GameEndToEnd, ThisProgramsManifestIsTheRunners)
{
    EXPECT_EQ(ReadWholeFile(TWL_CODE_MANIFEST_PATH), ReadWholeFile(RUNNER_CODE_MANIFEST, "(no runner manifest)"));
}

} // namespace

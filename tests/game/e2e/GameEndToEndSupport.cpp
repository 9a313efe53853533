// The clock is installed before Runner_Main: reads do not move it, and the frame's pacing wait
// (one a frame; -sleepmargin 0 leaves the whole wait to the timer, so nothing spins on the clock)
// moves it to the next frame's start, 16,667 microseconds on. So every frame is 16,667
// microseconds long and the start-up reads the same time every run, whatever else ran on the
// machine: randomise draws the same seed and the game takes the same course.

#include "GameEndToEndSupport.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include "ScratchSaveArea.h"
#include "game/GameInternal.h"
#include "core/ArgumentGetters.h"
#include "core/MemoryManager.h"
#include "gfx/Frame.h"
#include "gfx/ReadBack.h"
#include "platform/Clock.h"
#include "runner/shell/MainLoop.h"
#include "runner/shell/Startup.h"
#include "runner/world/FrameClock.h"
#include "runner/world/Instance.h"
#include "runner/world/Room.h"
#include "runner/world/RoomList.h"
#include "script/Kit.h"
#include "sprite/ReadPNG.h"
#include "sprite/WritePNG.h"

namespace game_e2e {

namespace {

namespace fs = std::filesystem;
using namespace twl;
using namespace twl::literals;

constexpr int32_t kObjController = int32_t(game::kObjController);
constexpr int32_t kObjButton = int32_t(game::kObjButton);
constexpr int32_t kObjEnemy = int32_t(game::kObjEnemy);
constexpr int32_t kObjProjectile = int32_t(game::kObjProjectile);
constexpr int32_t kObjTower = int32_t(game::kObjTower);
constexpr int32_t kObjPlayer = int32_t(game::kObjPlayer);
constexpr int32_t kObjTitleController = int32_t(game::kObjTitleController);
constexpr int32_t kObjLossController = int32_t(game::kObjLossController);
constexpr int32_t kObjArrow = int32_t(game::kObjArrow);
// The placement grid's right edge.
constexpr double kGridRight = game::kCellSize * game::kGridColumns;
// A hovered button grows from 1 towards 1.05; past this it has grown most of the way.
constexpr double kGrownScale = 1.03;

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
const Name n_cost("cost");
const Name n_colour("colour");
const Name n_type("type");
const Name n_available("available");
const Name n_hover("hover");
const Name n_scale("scale");
const Name n_alpha("alpha");
const Name n_fadeout("fadeout");
const Name n_loss("loss");
const Name n_towers("towers");
const Function f_audio_get_master_gain("audio_get_master_gain");
const Function f_is_numeric("is_numeric");
const Function f_room_goto("room_goto");
const Function f_window_get_x("window_get_x");
const Function f_window_get_y("window_get_y");

std::string Number(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

bool Present(const CInstance* instance)
{
    return (instance->m_instanceFlags & INSTANCE_GONE) == 0;
}

// A button has no colour before its first step.
Value ColourOf(CInstance* instance)
{
    return ExistsByName(instance, "colour"_s) ? Get(instance, n_colour) : Undefined();
}

std::string StateOf(CInstance* instance)
{
    return CallMember(Get(instance, n_fsm), n_get_current_state, nullptr).ToText();
}

// The one whose run is under way: the spy and the wrapped hook are plain functions.
PlayedSounds* s_watching = nullptr;

} // namespace

PlayedSounds::PlayedSounds()
{
    // The process's wiring is in place before it is wrapped, or the first run's would undo it.
    Runner_PrepareProcess();
    EXPECT_EQ(s_watching, nullptr) << "one run at a time";
    s_watching = this;
    m_gameStart = Startup_Services().gameStart.get();
    Startup_Services().gameStart = &PlayedSounds::StartWatched;
}

PlayedSounds::~PlayedSounds()
{
    Startup_Services().gameStart = m_gameStart;
    m_spy.reset();
    s_watching = nullptr;
}

std::vector<int32_t> PlayedSounds::Take()
{
    return std::exchange(m_started, {});
}

void PlayedSounds::StartWatched()
{
    PlayedSounds& watching = *s_watching;
    watching.m_spy.emplace("audio_play_sound", &PlayedSounds::WatchedPlay);
    watching.m_gameStart();
}

void PlayedSounds::WatchedPlay(RValue* result, PTObjectBase* self, PTObjectBase* other, int argc, RValue* args)
{
    PlayedSounds& watching = *s_watching;
    watching.m_spy->Own()(result, self, other, argc, args);
    // -1 (or nothing, for a call the built-in refused) is no voice: no sound started.
    if (result->Kind() == VALUE_REAL && result->AsReal() >= 0 && argc > 0)
        watching.m_started.push_back(PTGetInt32(args, 0));
}

bool GameRoomStart::Reached()
{
    if (m_reached) return true;
    if (g_RunState != 1 || Run_Room == nullptr) return false;
    if (Run_RoomIndex == kRoomGame) {
        m_reached = true;
        m_base = g_FrameClock.frameCount;
        return true;
    }
    if (!m_asked) Call(f_room_goto, nullptr, nullptr, Real(kRoomGame));
    m_asked = true;
    return false;
}

uint64_t GameRoomStart::Frame() const
{
    return g_FrameClock.frameCount - m_base;
}

void WorldLog::BetweenFrames()
{
    if (g_RunState != 1 || Run_Room == nullptr) return;
    if (m_record.firstRoom == -1) m_record.firstRoom = Run_RoomIndex;
    if (m_kind != LogKind::Whole && !m_start.Reached()) {
        // The sounds the rooms before started are not the round's.
        m_sounds.Take();
        return;
    }
    const bool first = m_room == -1;
    m_frame = m_kind == LogKind::Whole ? g_FrameClock.frameCount : m_start.Frame();
    m_record.lastFrame = m_frame;
    if (first) {
        m_record.windowX = Call(f_window_get_x, nullptr, nullptr).ToInt32();
        m_record.windowY = Call(f_window_get_y, nullptr, nullptr).ToInt32();
    }
    if (m_frame > 0 && g_FrameClock.deltaTime != kFrameMicroseconds) m_record.steadyFrames = false;
    ReadRoom();
    ReadGlobals();
    ReadUnits();
    ReadSounds();
    if (m_kind == LogKind::Whole) ReadGain();
    if (m_kind == LogKind::Round)
        ReadRoundPictures();
    else if (m_kind == LogKind::Shop)
        ReadShopPictures();
    ++m_roomFrames;
    if (Run_RoomIndex == kRoomLoss) m_record.reachedLoss = true;
    const uint64_t limit = m_kind == LogKind::Whole ? kWholeFrameLimit : kFrameLimit;
    if ((m_kind != LogKind::Whole && Run_RoomIndex == kRoomLoss) || m_frame >= limit) {
        m_record.stoppedByHarness = true;
        g_RunState = 0; // the main loop ends after this wait, and the runner shuts down
    }
}

void WorldLog::Line(const std::string& text)
{
    m_record.log += std::to_string(m_frame) + " " + text + "\n";
}

void WorldLog::ReadRoom()
{
    if (Run_RoomIndex == m_room) return;
    // The loss screen's way out puts the game back to its start.
    if (m_kind == LogKind::Whole && m_room == kRoomLoss)
        Line("reset gold " + Number(GetGlobal(n_gold).ToReal()) + " score " + Number(GetGlobal(n_score).ToReal()) +
             " loss " + (bool(GetGlobal(n_loss)) ? "true" : "false") + " towers " + GetGlobal(n_towers).ToText());
    m_room = Run_RoomIndex;
    Line("room " + std::to_string(m_room));
    m_units.clear();
    m_buttons.clear();
    m_screens.clear();
    m_roomFrames = 0;
    if (m_room == kRoomGame) ++m_gameVisits;
}

void WorldLog::ReadGlobals()
{
    const double gold = GetGlobal(n_gold).ToReal();
    const double score = GetGlobal(n_score).ToReal();
    if (gold != m_gold) Line("gold " + Number(gold));
    if (score != m_score) Line("score " + Number(score));
    m_gold = gold;
    m_score = score;
    if (m_kind != LogKind::Whole) return;
    const bool loss = bool(GetGlobal(n_loss));
    if (loss != m_loss) Line(loss ? "loss" : "loss over");
    m_loss = loss;
}

void WorldLog::ReadUnits()
{
    std::map<int32_t, UnitSeen> now;
    CInstance* weapon = nullptr;
    for (CInstance* instance = Run_Room->m_activeFirst; instance != nullptr; instance = instance->m_roomNext) {
        if (!Present(instance)) continue;
        const int32_t object = instance->m_objectIndex;
        if (object == kObjController) ReadController(instance);
        if (object == kObjButton && ShopLines()) ReadButton(instance);
        const bool whole = m_kind == LogKind::Whole;
        if (whole && (object == kObjTitleController || object == kObjLossController)) ReadScreen(instance);
        if (whole && object == kObjPlayer) weapon = instance;
        const bool arrow = whole && object == kObjArrow;
        if (object != kObjEnemy && object != kObjProjectile && object != kObjTower && instance != weapon && !arrow)
            continue;
        const bool fighter = object == kObjEnemy || object == kObjTower;
        const std::string state = arrow ? "" : StateOf(instance);
        const double hp = fighter ? Get(instance, n_hp).ToReal() : 0;
        const std::string name = fighter ? Get(instance, n_name).ToText() : "";
        const int32_t id = instance->m_id;
        now[id] = {state, hp, name, object};
        const std::string who = std::to_string(id);
        const auto seen = m_units.find(id);
        const UnitSeen* before = seen == m_units.end() ? nullptr : &seen->second;
        if (before == nullptr) {
            const std::string at = Number(instance->m_x) + "," + Number(instance->m_y);
            if (object == kObjEnemy)
                Line("spawn " + who + " " + name + " lane " + Number(instance->m_y));
            else if (object == kObjTower)
                Line("tower " + who + " " + name + " at " + at);
            else if (instance == weapon)
                Line("weapon " + who + " at " + at);
            else if (arrow)
                Line("arrow " + who + " at " + at);
            else
                Line("shot " + who + " damage " + Number(Get(instance, n_damage).ToReal()) + " at " + at);
            if (!arrow && state != "idle" && state != "normal") Line("state " + who + " " + state);
        } else {
            const std::string where = " at " + Number(instance->m_x);
            if (object == kObjTower && hp < before->hp) Line("strike " + who + " hp " + Number(hp));
            if (object == kObjEnemy && hp < before->hp) Line("hit " + who + " hp " + Number(hp) + where);
            if (state != before->state) {
                const bool killed = object == kObjEnemy && state == "dead" && hp == 0;
                // The weapon's aim as it leaves a state.
                const std::string angle = instance == weapon ? " angle " + Number(instance->m_imageAngle) : "";
                Line((killed ? "kill " : "state ") + who + " " + before->state + " -> " + state + where + angle);
            }
        }
        if (object == kObjTower && ShopLines()) ReadTower(instance, state, before);
    }
    for (const auto& [id, unit] : m_units) {
        if (now.find(id) != now.end()) continue;
        // A tower that goes while it is being placed was refunded; any other fell.
        const bool tower = unit.object == kObjTower;
        if (ShopLines() && tower && unit.state == "placing") Line("refund " + std::to_string(id) + " " + unit.name);
        if (m_kind == LogKind::Whole && tower && unit.state != "placing")
            Line("fall " + std::to_string(id) + " " + unit.name);
        Line("gone " + std::to_string(id));
    }
    m_units = std::move(now);
    if (m_kind == LogKind::Whole) ReadWholePictures(weapon);
}

// A tower that appears being placed was bought; one that leaves placing for idle was placed.
void WorldLog::ReadTower(CInstance* instance, const std::string& state, const UnitSeen* seen)
{
    const std::string who = std::to_string(instance->m_id) + " " + Get(instance, n_name).ToText();
    if (seen == nullptr && state == "placing") Line("buy " + who + " cost " + Number(Get(instance, n_cost).ToReal()));
    if (seen != nullptr && seen->state == "placing" && state == "idle")
        Line("place " + who + " at " + Number(instance->m_x) + "," + Number(instance->m_y));
}

// Each button's state as its draw shows it: open (it sells) or closed, red (its price is above the
// gold) or not; a line when either changes, and the first time it is seen.
void WorldLog::ReadButton(CInstance* button)
{
    const ButtonSeen now{bool(Get(button, n_available)), ColourOf(button) == Real(game::kRed)};
    const auto seen = m_buttons.find(button->m_id);
    if (seen != m_buttons.end() && seen->second.open == now.open && seen->second.red == now.red) return;
    Line("button " + Get(button, n_type).ToText() + (now.open ? " open" : " closed") + (now.red ? " red" : ""));
    m_buttons[button->m_id] = now;
}

void WorldLog::ReadController(CInstance* controller)
{
    const double level = Get(controller, n_level).ToReal();
    if (level != m_level) Line("level " + Number(level));
    m_level = level;
    m_fade = Get(controller, n_fade_alpha).ToReal();
}

// A screen's fade: in from 1 to 0, out once a key or button was pressed.
void WorldLog::ReadScreen(CInstance* screen)
{
    const ScreenSeen now{Get(screen, n_alpha).ToReal(), bool(Get(screen, n_fadeout))};
    const auto seen = m_screens.find(screen->m_id);
    const std::string which = screen->m_objectIndex == kObjTitleController ? "title" : "loss";
    if (seen == m_screens.end()) {
        Line("screen " + which + " alpha " + Number(now.alpha));
    } else {
        if (now.alpha == 0 && seen->second.alpha != 0) {
            Line("screen " + which + " faded in");
            Take(which == "title" ? "whole_title" : "whole_loss_screen");
        }
        if (now.fadeout && !seen->second.fadeout) Line("screen " + which + " fading out at alpha " + Number(now.alpha));
    }
    m_screens[screen->m_id] = now;
}

// The master gain when the audio system has one.
void WorldLog::ReadGain()
{
    const Value gain = Call(f_audio_get_master_gain, nullptr, nullptr, Real(0));
    if (!bool(Call(f_is_numeric, nullptr, nullptr, gain))) return;
    if (gain.ToReal() != m_gain) Line("gain " + Number(gain.ToReal()));
    m_gain = gain.ToReal();
}

// The frame just drawn, once each: the game room's first (and on the next visit, the restarted
// room's), the weapon fully drawn back, the game room's fade at half opacity. The screens take
// theirs as their fade-in ends.
void WorldLog::ReadWholePictures(CInstance* weapon)
{
    if (Run_RoomIndex != kRoomGame) return;
    if (m_roomFrames == 1) Take(m_gameVisits == 1 ? "whole_first_frame" : "whole_restarted");
    if (weapon != nullptr && StateOf(weapon) == "armed" && !Taken("whole_weapon_drawn")) Take("whole_weapon_drawn");
    if (std::fabs(m_fade - 0.5) < 1e-9 && !Taken("whole_fade_half")) Take("whole_fade_half");
}

void WorldLog::ReadSounds()
{
    for (const int32_t sound : m_sounds.Take()) Line("sound " + std::to_string(sound));
}

// The frame just drawn, once each: the first; the first with an enemy drawn in its hit flash
// and a projectile in flight; the fade at half opacity.
void WorldLog::ReadRoundPictures()
{
    if (m_frame == 1) Take("first_frame");
    if (!Taken("hit_flash") && Run_RoomIndex != kRoomLoss) {
        bool flash = false, flying = false;
        for (CInstance* instance = Run_Room->m_activeFirst; instance; instance = instance->m_roomNext) {
            if (!Present(instance)) continue;
            if (instance->m_objectIndex == kObjEnemy && Get(instance, n_damage_timer).ToReal() > 0) flash = true;
            if (instance->m_objectIndex == kObjProjectile && StateOf(instance) == "normal") flying = true;
        }
        if (flash && flying) Take("hit_flash");
    }
    if (std::fabs(m_fade - 0.5) < 1e-9 && !Taken("fade_half")) Take("fade_half");
}

// The frame just drawn, once each: a hovered button lit through the highlight shader once it has
// grown; a hovered open button red over its red price; the tower being placed lime over a free
// cell, and red over a taken one (inside the grid, where it stays on the last free cell); the
// counters after the first kill.
void WorldLog::ReadShopPictures()
{
    if (Run_RoomIndex != kRoomGame) return;
    std::vector<std::string> wanted;
    for (CInstance* instance = Run_Room->m_activeFirst; instance; instance = instance->m_roomNext) {
        if (!Present(instance)) continue;
        if (instance->m_objectIndex == kObjButton && bool(Get(instance, n_hover))) {
            const Value colour = ColourOf(instance);
            if (colour == Real(game::kHighlight) && Get(instance, n_scale).ToReal() > kGrownScale)
                wanted.push_back("shop_highlight");
            if (colour == Real(game::kRed) && bool(Get(instance, n_available))) wanted.push_back("shop_red_button");
        }
        if (instance->m_objectIndex == kObjTower && StateOf(instance) == "placing") {
            const Value colour = ColourOf(instance);
            if (colour == Real(game::kLime)) wanted.push_back("shop_placing_lime");
            if (colour == Real(game::kRed) && instance->m_x <= kGridRight && instance->m_y >= game::kGridTop)
                wanted.push_back("shop_placing_red");
        }
    }
    if (m_score > 0) wanted.push_back("shop_counters");
    for (const std::string& name : wanted)
        if (!Taken(name)) Take(name);
}

bool WorldLog::Taken(const std::string& name) const
{
    for (const Picture& picture : m_record.pictures)
        if (picture.name == name) return true;
    return false;
}

void WorldLog::Take(const std::string& name)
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

int RunBuiltGame(const std::vector<std::string>& more, const std::function<void()>& betweenFrames,
                 const std::vector<uint8_t>* records, uint64_t leadFrames)
{
    const ScratchSaveArea scratch("game_e2e");
    FrameStepClock clock(betweenFrames, leadFrames);
    ScopedClockSource installed(clock);
    // At the offscreen display's 60 Hz the runner would pace by waiting for the refresh (a
    // sleep, then a wait for the next refresh: two waits a frame); the timer's pacing, as
    // display_set_timing_method(0) asks for it, with no refresh to wait for after a frame
    // that presents nothing (one whose step changed the room), makes one wait a frame.
    g_FramePacing.sleepTiming = true;
    g_FramePacing.swapInterval = 0;
    std::vector<std::string> arguments = {"runner", "-game", GAME_DATA_FILE, "-sleepmargin", "0"};
    if (records != nullptr) {
        const fs::path file = scratch.Root() / "input.rec";
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(records->data()), std::streamsize(records->size()));
        arguments.insert(arguments.end(), {"-playback", file.string()});
    }
    arguments.insert(arguments.end(), more.begin(), more.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int exitCode = Runner_Main(int(argv.size() - 1), argv.data());
    g_FramePacing.sleepTiming = false;
    g_FramePacing.swapInterval = 1;
    return exitCode;
}

std::string InputWarnings(const std::string& console)
{
    std::istringstream lines(console);
    std::string warnings;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Input: Warning!", 0) == 0) warnings += line + "\n";
    return warnings;
}

uint64_t FramesBeforeTheGameRoom()
{
    GameRoomStart start;
    uint64_t frames = 0;
    RunBuiltGame({}, [&] {
        if (!start.Reached()) return;
        frames = g_FrameClock.frameCount;
        g_RunState = 0;
    });
    return frames;
}

void CompareWithGolden(const std::string& log, const std::string& name)
{
    const fs::path golden = fs::path(GAME_E2E_DIR) / name;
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

void ComparePictures(const RunRecord& record, const std::vector<std::string>& names)
{
    std::vector<std::string> taken;
    for (const Picture& picture : record.pictures) taken.push_back(picture.name);
    EXPECT_EQ(taken, names) << record.log;
    for (const Picture& picture : record.pictures) {
        SCOPED_TRACE(picture.name + " of frame " + std::to_string(picture.frame));
        ASSERT_EQ(picture.pixels.size(), size_t(kWidth) * kHeight);
        EXPECT_TRUE(CompareWithReference(picture));
    }
}

} // namespace game_e2e

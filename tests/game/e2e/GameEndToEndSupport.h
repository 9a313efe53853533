#pragma once
// The end-to-end harness's pieces: the runner run in-process on the built game.dat under a
// stepping clock (every frame 16,667 microseconds long), the start in the game room whatever room
// the game begins in, the log of the world read between frames, and the comparisons with the
// golden log and the reference images.
//
// GAME_E2E_UPDATE=1 writes the golden logs instead; GFX_UPDATE_REFERENCES=1 writes the images
// (reference/*.png).

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "FrameStepClock.h"
#include "GfxTestSupport.h"
#include "ScopedBuiltin.h"
#include "core/Console.h"
#include "game/GameAssets.h"

class CInstance;

namespace game_e2e {

constexpr int64_t kFrameMicroseconds = FrameStepClock::kFrameMicroseconds;
// The round ends long before this: the first enemy in an open lane walks 624 pixels at 0.5 a step.
constexpr uint64_t kFrameLimit = 6'000;
// The whole game's run, title, loss screen and restart included, ends with its Escape on frame
// 3,270; one that took another course stops here.
constexpr uint64_t kWholeFrameLimit = 6'000;
constexpr int kWidth = 640;
constexpr int kHeight = 360;

constexpr int32_t kRoomGame = int32_t(game::kRoomGame);
constexpr int32_t kRoomLoss = int32_t(game::kRoomLoss);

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
    // The room the run began in.
    int32_t firstRoom = -1;
    bool reachedLoss = false;
    // The harness ended the run (the loss room or the frame limit), not the game itself.
    bool stoppedByHarness = false;
    bool steadyFrames = true;
    // The last frame read, counted from the game room's first.
    uint64_t lastFrame = 0;
    // The window's desktop origin, window_get_x and window_get_y in the game room's first frame.
    int32_t windowX = 0;
    int32_t windowY = 0;
    // What the runner's debug console received, where the run read it (DebugCapture).
    std::string console;
};

// What the runner's debug console receives while it lives (the game's show_debug_message lines and
// the libraries' traces), taken in place of the console's own output.
class DebugCapture {
public:
    const std::string& Text() const { return m_text.GetText(); }

private:
    TErrStreamConsole m_text;
    ConsoleRedirect m_redirect{g_DebugConsole, &m_text};
};

// The lines of a console's text that the input library wrote as warnings ("Input: Warning!"),
// each with its line break; empty when there are none.
std::string InputWarnings(const std::string& console);

// Begins the run in the game room whatever room the game starts in: between frames, a run that is
// not there yet goes there once with the runner's room_goto. Frames count from the one whose end
// first finds the game room playing. A run that is to take the course of one begun in the game room
// starts its clock as many frames early as the game spends before it (FramesBeforeTheGameRoom), so
// the game room starts at the same time and randomise draws the same seed.
class GameRoomStart {
public:
    // Between frames: true once the game room has been reached.
    bool Reached();
    // The frame just ended, counted from the game room's first.
    uint64_t Frame() const;

private:
    bool m_asked = false;
    bool m_reached = false;
    uint64_t m_base = 0;
};

// What a log follows besides the round itself, and which frames it reads back.
enum class LogKind {
    // The round: the first frame, a hit flash with projectiles in flight, the loss fade at half.
    Round,
    // The round and the shop: purchases, placements, refunds, the buttons' open and red states;
    // the highlight, a red button over its red price, the placing tower lime and red, the counters
    // after the first kill.
    Shop,
    // The whole game from its first frame, the rooms as the game itself changes them, on to the
    // frame limit or the game's end: the round and the shop, with the screens' fades, the master
    // gain's steps, the weapon's states and its shots, falling towers, the loss and the reset; the
    // title after its fade-in, the first game-room frame, the weapon fully drawn, the loss fade at
    // half, the loss screen after its fade-in with the score, the restarted room.
    Whole,
};

struct UnitSeen {
    std::string state;
    double hp;
    std::string name;
    int32_t object;
};

struct ScreenSeen {
    double alpha;
    bool fadeout;
};

struct ButtonSeen {
    bool open;
    bool red;
};

// The sounds the game starts, read from its audio_play_sound calls themselves (each that gives a
// voice), not from the voices alive between frames, which a short sound can have left by the read
// when the machine is busy. Made before a run: from the game's start (its built-ins registered, its
// first room not yet begun) to the run's end the runner's own built-in is called through a spy.
class PlayedSounds {
public:
    PlayedSounds();
    ~PlayedSounds();
    PlayedSounds(const PlayedSounds&) = delete;
    PlayedSounds& operator=(const PlayedSounds&) = delete;

    // The sounds started since the last call, in the order they were played.
    std::vector<int32_t> Take();

private:
    static void StartWatched();
    static void WatchedPlay(RValue* result, PTObjectBase* self, PTObjectBase* other, int argc, RValue* args);

    std::vector<int32_t> m_started;
    std::optional<ScopedBuiltin> m_spy;
    void (*m_gameStart)() = nullptr;
};

// Reads the world between frames and writes the log lines of what changed: spawns with their kind
// and lane, state changes, strikes on towers, shots, hits and kills, gold, score, the level, the
// sounds that started and the room. Ends the run at the loss room or the frame limit (the whole
// game's at its own limit only).
class WorldLog {
public:
    explicit WorldLog(RunRecord& record, LogKind kind = LogKind::Round) : m_record(record), m_kind(kind) {}

    void BetweenFrames();

private:
    void Line(const std::string& text);
    void ReadRoom();
    void ReadGlobals();
    void ReadUnits();
    void ReadTower(CInstance* instance, const std::string& state, const UnitSeen* seen);
    void ReadButton(CInstance* button);
    void ReadController(CInstance* controller);
    void ReadScreen(CInstance* screen);
    void ReadGain();
    void ReadWholePictures(CInstance* weapon);
    void ReadSounds();
    void ReadRoundPictures();
    void ReadShopPictures();
    bool Taken(const std::string& name) const;
    void Take(const std::string& name);

    bool ShopLines() const { return m_kind != LogKind::Round; }

    RunRecord& m_record;
    const LogKind m_kind;
    GameRoomStart m_start;
    uint64_t m_frame = 0;
    int32_t m_room = -1;
    // Frames since the room began, and the game room's visits.
    uint64_t m_roomFrames = 0;
    int m_gameVisits = 0;
    bool m_loss = false;
    double m_gain = -1;
    std::map<int32_t, ScreenSeen> m_screens;
    double m_gold = -1, m_score = -1, m_level = -1, m_fade = 0;
    PlayedSounds m_sounds;
    std::map<int32_t, UnitSeen> m_units;
    std::map<int32_t, ButtonSeen> m_buttons;
};

// One run of the runner on the built game.dat with the arguments after the program's and the data
// file's, its save area in a folder of its own, betweenFrames called in each pacing wait, its clock
// begun leadFrames frames before the time a game room begun at once starts at; its exit code. With
// records, the run plays them back (-playback of a file in that folder).
int RunBuiltGame(const std::vector<std::string>& more, const std::function<void()>& betweenFrames,
                 const std::vector<uint8_t>* records = nullptr, uint64_t leadFrames = 0);

// The frames a run spends before the game room's first (none when the game starts there), read
// from a short run that stops there.
uint64_t FramesBeforeTheGameRoom();

// The log against the golden file of that name beside the test, or written there when asked.
void CompareWithGolden(const std::string& log, const std::string& golden);

// The picture against reference/<name>.png within 2 per channel; on failure the picture and a
// map of the differing pixels are written under gfx-failures/. With GFX_UPDATE_REFERENCES set the
// picture becomes the reference instead.
::testing::AssertionResult CompareWithReference(const Picture& picture);

// Each picture of the record against its reference, and the names in the order taken.
void ComparePictures(const RunRecord& record, const std::vector<std::string>& names);

} // namespace game_e2e

/*
 * Boots the packed game for a test and lets the test drive and watch it. SetUp packs the folder
 * with one extra room and three sprites, brings up the chosen device, then loads and starts the
 * game. From there the helpers act on script values, through Call, CallMember and Get, or hand an
 * instance to the runner's event dispatch. Input goes in through the window procedure and waits
 * there for InputFrame or a whole frame. Draws come out through hooks that write to file-level
 * state, and sounds by comparing voice ids with the highest one already reported.
 */
#include "GameTestSupport.h"

#include <algorithm>
#include <fstream>
#include <utility>

#include "Pack.h"
#include "audio/AudioVoice.h"
#include "core/Random.h"
#include "gfx/Frame.h"
#include "gfx/GraphicsDevice.h"
#include "runner/data/CommandLine.h"
#include "sprite/Background.h"
#include "sprite/SpriteTable.h"
#include "input/InputUpdate.h"
#include "platform/Window.h"
#include "runner/shell/GameWindow.h"
#include "runner/shell/MainLoop.h"
#include "runner/shell/RuntimeReset.h"
#include "runner/shell/Startup.h"
#include "runner/world/Event.h"
#include "runner/world/EventDispatch.h"
#include "runner/world/Instance.h"
#include "runner/world/RoomChange.h"
#include "runner/world/InstanceIdIndex.h"
#include "script/SpriteDirect.h"
#include "script/VertexDirect.h"

using namespace twl;
using namespace game;

namespace {

// What the draw recorder collects, and the shader it believes current.
std::vector<DrawnSprite> s_draws;
// The hooks set in RecordDraws capture nothing, so they share this and s_draws at file level. Each
// recorded draw takes a copy, so a later shader change leaves earlier entries as they were.
int32_t s_shader = -1;

// Each line makes the f_ handle that Call takes, so random_set_seed is used as f_random_set_seed.
TWL_FUNCTION(random_set_seed);
TWL_FUNCTION(instance_number);
TWL_FUNCTION(instance_find);
TWL_FUNCTION(array_length);

// Where the game's package names its library: beside the data file.
constexpr const char* kCursorLibrary = "libnative_cursor.so";

// The tests' sprites after the game's own: "spr_cursor_two" (two frames, origin (8, 4), half a
// frame a step), "spr_cursor_none" (no frames at all) and "spr_ten_frames" (ten frames of the
// first one's size).
void AddTestSprites(PackGame& game)
{
    PackSprite two;
    two.name = "spr_cursor_two";
    two.width = GameTest::kCursorSpriteWidth;
    two.height = GameTest::kCursorSpriteHeight;
    two.originX = 8;
    two.originY = 4;
    two.playbackSpeed = 0.5f;
    two.playbackSpeedType = 1;
    for (int frame = 0; frame < 2; ++frame)
        two.frames.push_back(Pack_AddImage(&game.textures, "spr_cursor_two_" + std::to_string(frame), "default",
                                           two.width, two.height, GameTest::CursorSpriteFrame(frame)));
    // Width and height are set but no frame is added: a sprite with a size and nothing to show.
    PackSprite none;
    none.name = "spr_cursor_none";
    none.width = GameTest::kCursorSpriteWidth;
    none.height = GameTest::kCursorSpriteHeight;
    PackSprite ten;
    ten.name = "spr_ten_frames";
    ten.width = GameTest::kCursorSpriteWidth;
    ten.height = GameTest::kCursorSpriteHeight;
    // The images have ten names but two pixel patterns: even frames look like frame 0 and odd ones
    // like frame 1.
    for (int frame = 0; frame < 10; ++frame)
        ten.frames.push_back(Pack_AddImage(&game.textures, "spr_ten_frames_" + std::to_string(frame), "default",
                                           ten.width, ten.height, GameTest::CursorSpriteFrame(frame % 2)));
    // Appended, so the game's own sprites keep their indices; the tests compare drawn sprites by
    // those numbers.
    game.sprites.push_back(two);
    game.sprites.push_back(none);
    game.sprites.push_back(ten);
    std::string error;
    // The layout needs every image added above, and the sprites are prepared from its result. A
    // failure returns from this function at once, leaving them unprepared.
    ASSERT_TRUE(Pack_LayOutTextures(&game.textures, &error)) << error;
    Pack_PrepareSprites(&game.sprites, game.textures);
}

} // namespace

std::vector<uint8_t> GameTest::CursorSpriteFrame(int frame)
{
    // Opaque, half and clear pixels in a pattern that differs between the frames; a clear pixel is
    // clear black, as a cropped page leaves it.
    std::vector<uint8_t> rgba;
    // Row by row from the top, four bytes a pixel, which makes 12 x 7 x 4 = 336 bytes.
    for (int y = 0; y < kCursorSpriteHeight; ++y)
        for (int x = 0; x < kCursorSpriteWidth; ++x) {
            // In frame 0 the top row starts opaque, half, clear (kinds 0, 1, 2). Frame 1 shifts it
            // by one pixel: half, clear, opaque.
            const int kind = (x + 2 * y + frame) % 3;
            const uint8_t alpha = kind == 0 ? 255 : kind == 1 ? 128 : 0;
            const bool clear = alpha == 0;
            // The cast keeps the low eight bits: x = 11 in frame 1 gives 260, which is stored as
            // 4.
            rgba.push_back(clear ? 0 : uint8_t(20 * x + 40 * frame));
            rgba.push_back(clear ? 0 : uint8_t(30 * y + 5));
            rgba.push_back(clear ? 0 : uint8_t(250 - 15 * x));
            rgba.push_back(alpha);
        }
    return rgba;
}

void GameTest::SetUp()
{
    LoaderTest::SetUp();
    // The copy lands in the same folder the game is packed into below, and has to be there before
    // the game loads.
    std::filesystem::copy_file(FAKE_NATIVE_CURSOR_LIBRARY, m_scratch.Root() / kCursorLibrary);
    // The game's own folder, with an empty room of the tests' own first in the room order.
    const auto addTestRoom = [](PackGame& game) {
        // The room is appended, so the game's rooms keep their indices, and only the room order
        // puts it first. With three rooms of the game's own the list grows to four and the new
        // index is 3, which must equal kTestRoom.
        PackRoom room;
        room.name = "rm_game_tests";
        room.width = int32_t(kPlayfieldWidth);
        room.height = int32_t(kPlayfieldHeight);
        room.speed = 60;
        game.rooms.push_back(room);
        game.general.roomOrder.insert(game.general.roomOrder.begin(), uint32_t(game.rooms.size() - 1));
        ASSERT_EQ(game.rooms.size() - 1, size_t(kTestRoom)) << "the game has rooms 0 to 2";
        AddTestSprites(game);
    };
    g_Switches.gamePath = PackFixtureGame(GAME_SOURCE_DIR, TWL_CODE_MANIFEST_PATH, m_scratch.Root(), addTestRoom);
    // The device is settled before Startup_LoadGame, which runs against whatever is chosen here.
    switch (m_device) {
    case GameDevice::none:
        g_Switches.headless = true;
        break;
    case GameDevice::null:
        g_GraphicsDevice.backEnd = "null";
        ASSERT_TRUE(GR_D3D_Init(nullptr, int(kPlayfieldWidth), int(kPlayfieldHeight), 0));
        break;
    case GameDevice::own:
        StartOwnDevice();
        break;
    }
    if (m_device != GameDevice::none) {
        // No wait for the display in a frame's end: the fake clock stands still while it sleeps.
        g_FramePacing.swapInterval = 0;
        Background_InitTextures();
        Sprite_InitTextures();
    }
    ASSERT_EQ(Startup_LoadGame(), 0) << Errors();
    Run_Start();
    // Seeded after the start, so that random numbers drawn while starting up don't shift the
    // sequence a test sees.
    Call(f_random_set_seed, nullptr, nullptr, Real(70));
    // The result is dropped on purpose: the call moves m_lastVoiceId past the sounds of the start,
    // so a test's first TakeSounds reports its own.
    TakeSounds();
}

void GameTest::TearDown()
{
    // Events run inside the runner's catch boundary: a script error is reported, not thrown.
    EXPECT_EQ(Errors().find("ERROR"), std::string::npos) << Errors();
    // As the runner's shutdown ends a game: the rooms end, and their instances' Clean Up events
    // run while the services they use still stand.
    if (g_RunState == 1) Game_End();
    m_fakeCursor.reset();
    if (m_device != GameDevice::none) {
        // As the runner shuts down: the run's state, then the device, then what the collector holds.
        Runtime_FreeRun();
        GR_Shutdown();
    }
    Runtime_Reset(); // before the clock goes: the collector's thread reads it
    LoaderTest::TearDown();
}

FakeCursorExtension& GameTest::FakeCursor()
{
    // Opened on first use from the copy SetUp made; later calls return the same object until
    // TearDown releases it.
    if (!m_fakeCursor) m_fakeCursor = std::make_unique<FakeCursorExtension>(m_scratch.Root() / kCursorLibrary);
    return *m_fakeCursor;
}

Value GameTest::Create(double object, double x, double y)
{
    // The script function takes the place first, then the depth, and the object last, unlike this
    // helper's own order.
    return Call(f_instance_create_depth, nullptr, nullptr, Real(x), Real(y), Real(0), Real(object));
}

Value GameTest::NewTower(const char* kind, double x, double y)
{
    const Value tower = Create(kObjTower, x, y);
    // The kind is looked up by name in the global table, so it must be one of the table's keys.
    // The unit gets that shared record: a test that changes it changes every unit of the kind.
    CallMember(tower, n_initialise, nullptr, GetByName(GetGlobal(n_tower_data), String(kind)));
    return tower;
}

Value GameTest::NewEnemy(const char* kind, double x, double y)
{
    const Value enemy = Create(kObjEnemy, x, y);
    CallMember(enemy, n_initialise, nullptr, GetByName(GetGlobal(n_enemy_data), String(kind)));
    return enemy;
}

Value GameTest::NewProjectile(const char* kind, double x, double y)
{
    const Value projectile = Create(kObjProjectile, x, y);
    // Projectiles have no kinds of their own here: the name is a tower's, such as "ballista".
    CallMember(projectile, n_initialise, nullptr, GetByName(GetGlobal(n_tower_data), String(kind)));
    return projectile;
}

double GameTest::InstanceCount(double object)
{
    return Call(f_instance_number, nullptr, nullptr, Real(object)).ToReal();
}

Value GameTest::NthInstance(double object, int n)
{
    return Call(f_instance_find, nullptr, nullptr, Real(object), Real(n));
}

CInstance* GameTest::InstanceOf(const Value& unit)
{
    return FindInstanceById(unit.ToInt32());
}

bool GameTest::Exists(const Value& unit)
{
    return bool(Call(f_instance_exists, nullptr, nullptr, unit));
}

std::string GameTest::StateOf(const Value& unit)
{
    return CallMember(Get(unit, n_fsm), n_get_current_state, nullptr).ToText();
}

void GameTest::ChangeState(const Value& unit, const char* state)
{
    // Unlike the query in StateOf, this call carries the unit's instance, which is null once the
    // unit is gone.
    CallMember(Get(unit, n_fsm), n_change, InstanceOf(unit), String(state));
}

void GameTest::Step(const Value& unit)
{
    CInstance* instance = InstanceOf(unit);
    // A unit that is gone fails the test here, but the assertion returns only from this helper;
    // the test's body runs on.
    ASSERT_NE(instance, nullptr);
    Instance_PerformEvent(instance, instance, EVENT_STEP, 0);
}

void GameTest::Draw(const Value& unit)
{
    CInstance* instance = InstanceOf(unit);
    ASSERT_NE(instance, nullptr);
    Instance_PerformEvent(instance, instance, EVENT_DRAW, 0);
}

void GameTest::DrawEnd(const Value& unit)
{
    CInstance* instance = InstanceOf(unit);
    ASSERT_NE(instance, nullptr);
    // Draw End is a subtype of the draw event: the same event type as in Draw, with 73 in place of
    // 0.
    Instance_PerformEvent(instance, instance, EVENT_DRAW, 73);
}

namespace {

// The input library's keyboard and mouse sources.
TWL_NAME(__input_source_keyboard);
TWL_NAME(__input_source_mouse);

// Calls the window procedure directly, with no message queue between. The field that doesn't
// concern the message, key or button, is sent as 0.
void SendInput(WindowMessageKind kind, int key, int button)
{
    WindowMessage message;
    message.kind = kind;
    message.virtualKey = key;
    message.button = button;
    WndProc(message);
}

} // namespace

void GameTest::KeyDown(int key)
{
    SendInput(WindowMessageKind::KeyDown, key, 0);
}

void GameTest::KeyUp(int key)
{
    SendInput(WindowMessageKind::KeyUp, key, 0);
}

void GameTest::ButtonDown(int button)
{
    SendInput(WindowMessageKind::ButtonDown, 0, button);
}

void GameTest::ButtonUp(int button)
{
    SendInput(WindowMessageKind::ButtonUp, 0, button);
}

void GameTest::InputFrame()
{
    // The runner's input state is updated first, because the library's tick works from it; the
    // other way round, a press would reach the library one frame late.
    IO_UpdateFrame();
    Call(twl_Script___input_system_tick, nullptr, nullptr);
}

void GameTest::PointAt(double x, double y)
{
    Call(twl_Script_input_cursor_set, nullptr, nullptr, Real(x), Real(y));
}

namespace {

// The handles are n_ plus the whole name, hence the three underscores in n___text.
TWL_NAME(__ecache_array);
TWL_NAME(__text);
TWL_NAME(__last_drawn);
TWL_NAME(__frames);

} // namespace

std::vector<double> GameTest::TextDraws(const std::string& text)
{
    std::vector<double> draws;
    const Value elements = Get(Call(twl_Script___typeset_get_cache_state, nullptr, nullptr), n___ecache_array);
    const int32_t count = Call(f_array_length, nullptr, nullptr, elements).ToInt32();
    for (int32_t i = 0; i < count; ++i) {
        const Value element = elements.At(Real(i));
        // The text must match exactly, formatting tags included. Several elements may hold the
        // same text, and each adds its own entry.
        if (Get(element, n___text).ToText() == text) draws.push_back(Get(element, n___last_drawn).ToReal());
    }
    return draws;
}

bool GameTest::TextDrawnNow(const std::string& text)
{
    // The library's frame counter is the yardstick: an element last drawn in frame 6 counts while
    // the counter reads 6 and no longer at 7. Single Draw calls within one library frame therefore
    // aren't told apart, and a text from an earlier one still counts.
    const double now = Get(Call(twl_Script___typeset_get_state, nullptr, nullptr), n___frames).ToReal();
    for (const double drawn : TextDraws(text))
        if (drawn == now) return true;
    return false;
}

void GameTest::UseKeyboardAndMouse()
{
    Call(twl_Script_input_source_set, nullptr, nullptr, GetGlobal(n___input_source_keyboard), Real(0));
    Call(twl_Script_input_source_add, nullptr, nullptr, GetGlobal(n___input_source_mouse), Real(0));
}

int GameTest::RunFrames(int count)
{
    // The step is a sixtieth of a second in microseconds, matching the test room's speed of 60.
    // The fake clock doesn't move by itself, so frame timing is the same in every run.
    return RunGameFrames(count, [this] { m_clock.Advance(16'667); });
}

namespace {

// What draw_self reads of the instance.
TWL_NAME(image_xscale);
TWL_NAME(image_yscale);
TWL_NAME(image_blend);
TWL_NAME(image_alpha);

} // namespace

void GameTest::RecordDraws()
{
    s_draws.clear();
    // Recording starts from the runner's own shader whatever is in force, so a shader set before
    // this call isn't noticed.
    s_shader = -1;
    // draw_self as the draw of the instance's own sprite, frame, place, scale, angle and blend.
    SpriteDirect_Hooks().drawSelf = [](PTObjectBase* self) {
        const auto number = [self](const Name& name) { return float(Get(self, name).ToReal()); };
        s_draws.push_back({Get(self, n_sprite_index).ToInt32(), number(n_image_index), number(n_x), number(n_y),
                           number(n_image_xscale), number(n_image_yscale), number(n_image_angle),
                           Get(self, n_image_blend).ToInt32(), number(n_image_alpha), s_shader});
    };
    // draw_sprite as the unscaled, untinted draw it is.
    SpriteDirect_Hooks().drawSprite = [](PTObjectBase*, int32_t sprite, float subimage, float x, float y) {
        s_draws.push_back({sprite, subimage, x, y, 1, 1, 0, kWhite, 1, s_shader});
    };
    SpriteDirect_Hooks().drawSpriteExt = [](PTObjectBase*, int32_t sprite, float subimage, float x, float y,
                                            float xscale, float yscale, float angle, int32_t colour, float alpha) {
        s_draws.push_back({sprite, subimage, x, y, xscale, yscale, angle, colour, alpha, s_shader});
    };
    VertexDirect_Hooks().shaderSet = [](double shader) { s_shader = int32_t(shader); };
    VertexDirect_Hooks().shaderReset = [] { s_shader = -1; };
}

std::vector<DrawnSprite> GameTest::TakeDraws()
{
    // Hands over the list and leaves an empty one; the hooks stay in place and the current shader
    // is kept, so recording simply goes on.
    return std::exchange(s_draws, {});
}

std::vector<int32_t> GameTest::TakeSounds()
{
    // Collected first and reported afterwards, since slots needn't be in id order. With 4 as the
    // last id and slots holding 7, 3 and 5, voices 5 and 7 are new; raising the mark at 7 straight
    // away would lose 5.
    std::vector<std::pair<int32_t, int32_t>> started;
    const cOwningArrayDelete<CNoise>& voices = Audio_Voices();
    for (uint64_t i = 0; i < voices.m_length; ++i) {
        const CNoise* voice = voices.m_pArray[i];
        // Whether the voice still plays isn't asked, so one that has ended but still occupies its
        // slot is reported too.
        if (voice != nullptr && voice->voiceId > m_lastVoiceId) started.push_back({voice->voiceId, voice->sound});
    }
    // Pairs sort by voice id first, which puts the sounds in the order they started. A sound
    // started twice is listed twice.
    std::sort(started.begin(), started.end());
    std::vector<int32_t> sounds;
    for (const auto& [id, sound] : started) {
        sounds.push_back(sound);
        m_lastVoiceId = std::max(m_lastVoiceId, id);
    }
    return sounds;
}

bool GameTest::Playing(int32_t sound)
{
    const cOwningArrayDelete<CNoise>& voices = Audio_Voices();
    for (uint64_t i = 0; i < voices.m_length; ++i) {
        const CNoise* voice = voices.m_pArray[i];
        // A matching voice may still sit in its slot when it is inactive, fading out or asked to
        // stop; none of these counts as playing, but another voice of the same sound still can.
        if (voice != nullptr && voice->sound == sound && voice->active && !voice->SoftStopping() &&
            !voice->stopRequested)
            return true;
    }
    return false;
}

double GameTest::Number(const Value& target, const Name& name)
{
    return Get(target, name).ToReal();
}

double GameTest::GlobalNumber(const Name& name)
{
    return GetGlobal(name).ToReal();
}

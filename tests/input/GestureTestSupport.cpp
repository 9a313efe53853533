/*
 * Builds and runs a small packed game one frame at a time, and turns the gesture events of each
 * step into text that tests can compare. SetUp has to come first: it loads the manifest in which
 * Start finds the objects' code, and it installs the fake clock that Frame advances. Start then
 * packs, loads and starts the game. Each Frame sends its messages, runs the input update and the
 * gesture step, and describes the queued events by reading their maps under the data structure
 * lock.
 */
#include "GestureTestSupport.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "GestureEventScripts.h"
#include "InputTestSupport.h"
#include "input/Gesture.h"
#include "input/GestureEvents.h"
#include "input/InputUpdate.h"
#include "lib/DsMap.h"
#include "lib/DsTable.h"
#include "platform/Mutex.h"
#include "runner/shell/WindowServices.h"
#include "runner/world/RoomChange.h"
#include "sprite/SpriteQuery.h"

namespace {

// Indexed by the event's kind, so the order matters: 0 is tap, 9 is pinchend and 12 is rotateend.
// The same numbers are the local event subtypes in Start.
const char* const kKindNames[] = {"tap",         "double",     "dragstart", "dragging", "dragend",
                                  "flick",       "pinchstart", "pinchin",   "pinchout", "pinchend",
                                  "rotatestart", "rotating",   "rotateend"};

// One message shape serves mouse and touch. The mouse helpers leave finger at 0, so mouse messages
// carry pointer id 0.
WindowMessage Message(const GestureInput& input)
{
    WindowMessage message;
    message.x = input.x;
    message.y = input.y;
    message.pointerId = input.finger;
    message.button = 1;
    switch (input.kind) {
    case GestureInput::Press:
        message.kind = WindowMessageKind::ButtonDown;
        break;
    case GestureInput::Move:
        message.kind = WindowMessageKind::MouseMove;
        break;
    case GestureInput::Lift:
        message.kind = WindowMessageKind::ButtonUp;
        break;
    case GestureInput::FingerDown:
        message.kind = WindowMessageKind::PointerDown;
        break;
    case GestureInput::FingerMove:
        message.kind = WindowMessageKind::PointerUpdate;
        break;
    case GestureInput::FingerUp:
        message.kind = WindowMessageKind::PointerUp;
        break;
    }
    return message;
}

// A missing name fails the test but doesn't stop it: the caller goes on with index 0.
uint32_t CodeOf(const std::vector<CodeManifestEntry>& manifest, const std::string& name)
{
    for (const CodeManifestEntry& entry : manifest)
        if (entry.name == name) return uint32_t(entry.index);
    ADD_FAILURE() << "no compiled code " << name;
    return 0;
}

} // namespace

std::string Gesture_Describe(const GestureEvent& event)
{
    std::string text = event.kind >= 0 && event.kind < 13 ? kKindNames[event.kind] : "?";
    // Both keys are tried on every event. A missing key reads as NaN and adds nothing, so a plain
    // "flick" needs no special case.
    for (const char* key : {"tapcount", "isflick"}) {
        const double value = Gesture_MapValue(event.map, key);
        if (!std::isnan(value)) text += std::string(" ") + key + "=" + std::to_string(int(value));
    }
    return text;
}

std::vector<std::string> Gesture_MapKeys(int32_t map)
{
    std::vector<std::string> keys;
    // Held for the whole walk, since the nodes belong to the map and another thread could change
    // it. An unknown map and an empty one both give an empty list.
    MutexGuard lock(DsMutex_Get());
    const CDS_Map* found = GetDsMapByIndex(map);
    if (found == nullptr) return keys;
    for (const DsMapNode* node = found->First(); node != nullptr; node = found->Next(node))
        keys.emplace_back(node->key.AsString());
    return keys;
}

double Gesture_MapValue(int32_t map, const char* key)
{
    MutexGuard lock(DsMutex_Get());
    const CDS_Map* found = GetDsMapByIndex(map);
    if (found == nullptr) return std::numeric_limits<double>::quiet_NaN();
    RValue name;
    RValue_MakeString(&name, key);
    const RValue* value = found->Find(&name);
    // The key was needed for the lookup alone, so it is freed before the result is tested, on a
    // hit and on a miss alike.
    RValue_Free(&name);
    return value != nullptr ? value->AsReal() : std::numeric_limits<double>::quiet_NaN();
}

void StepClock::WaitMicroseconds(int64_t microseconds)
{
    std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
}

void GestureGame::SetUp()
{
    LoaderTest::SetUp();
    std::string error;
    // A failure here leaves SetUp at once, before the clock is installed. TearDown still runs, and
    // resetting the empty optional does nothing.
    ASSERT_TRUE(Pack_LoadManifest(TWL_CODE_MANIFEST_PATH, &m_manifest, &error)) << error;
    SpriteQuery_Set(SixteenSquareSprite);
    // The logs and flags are globals that outlive a fixture, so they are cleared before each test.
    g_gestureLog.clear();
    g_gestureMaps.clear();
    g_gestureEventData.clear();
    g_spawnWatchOnTap = false;
    g_destroyPadsOnTap = false;
    g_WindowDisplay.windowWidth = 640;
    g_WindowDisplay.windowHeight = 480;
    m_clockScope.emplace(m_clock);
}

void GestureGame::TearDown()
{
    // The fake clock's scope ends before the base class tears down, the reverse of the order in
    // SetUp.
    m_clockScope.reset();
    SpriteQuery_Set(nullptr);
    LoaderTest::TearDown();
}

void GestureGame::Start(int32_t majorVersion, bool withEvents)
{
    PackGame game;
    game.general.name = "gestures";
    game.general.majorVersion = majorVersion;
    game.general.roomOrder = {0};
    // The highest id placed in the room, so the next instance made in a test gets 100005 and is
    // logged as #5.
    game.general.lastInstanceId = kFarPadId;
    auto object = [&](const char* name, int32_t sprite, std::vector<int32_t> subtypes, const char* code) {
        PackObject made;
        made.name = name;
        made.sprite = sprite;
        if (withEvents)
            for (const int32_t subtype : subtypes)
                made.events.push_back({13, subtype, CodeOf(m_manifest, std::string("twl_Object_") + name + code)});
        return made;
    };
    std::vector<int32_t> locals, globals;
    for (int32_t kind = 0; kind < 13; ++kind) {
        locals.push_back(kind);
        // Global subtypes lie 64 above the local ones: a flick is 5 locally and 69 globally.
        globals.push_back(kind + 64);
    }
    // The order gives the object indices 0, 1 and 2 that the room's instances refer to.
    game.objects = {object("obj_pad", 0, locals, "_Local_0"), object("obj_tapper", 0, {0, 2}, "_Local_0"),
                    object("obj_watch", -1, globals, "_Global_0")};
    PackRoom room;
    room.name = "rm_gestures";
    // Position, object index and id. The pad and the tapper share one place, so a touch there hits
    // both.
    room.instances = {{100, 100, 0, kPadId}, {100, 100, 1, kTapperId}, {0, 0, 2, kWatchId}, {300, 300, 0, kFarPadId}};
    game.rooms = {room};
    ASSERT_TRUE(Load(Pack_Build(game, m_manifest)) && PrepareGame());
    Game_Start();
    IO_UpdateFrame();
}

std::vector<std::string> GestureGame::Frame(int64_t advance, const std::vector<GestureInput>& inputs)
{
    // Time moves before the messages go in, so the messages and the gesture step see the same
    // moment.
    m_clock.Advance(advance);
    for (const GestureInput& input : inputs) {
        // The mouse's position comes with its moves: a press or lift elsewhere moves it first.
        if (input.kind == GestureInput::Press || input.kind == GestureInput::Lift)
            Send(Message(Move(input.x, input.y)));
        Send(Message(input));
    }
    // The input update has to come before the gesture step, which would otherwise work without
    // this frame's messages.
    IO_UpdateFrame();
    Gesture_Step();
    std::vector<std::string> described;
    // The events are turned into strings now because their maps last only until the next step.
    for (const GestureEvent& event : GestureEventList_Events()) described.push_back(Gesture_Describe(event));
    return described;
}

// The per-step event stages: alarms, the step passes, timelines, the outside-room, boundary and
// view events (legacy, rotated and camera views), finished asynchronous requests and the legacy
// joystick events.

#include "WorldTestSupport.h"

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/BuiltinVariables.h"
#include "core/Convert.h"
#include "core/RValue.h"
#include "lib/DsMap.h"
#include "platform/Joystick.h"
#include "runner/world/AsyncLoad.h"
#include "layer/Camera.h"
#include "layer/CameraManager.h"
#include "runner/data/CommandLine.h"
#include "net/HttpRequestList.h"
#include "runner/builtins/InstanceVariables.h"
#include "input/LegacyJoystick.h"
#include "sprite/SpriteQuery.h"
#include "runner/world/StepStages.h"
#include "runner/world/Timeline.h"

namespace {

// Tests number their instances kFirstId + n, and Record turns that n back into a letter.
constexpr int32_t kFirstId = 100001;

// Sprite 0: 20 x 20 with its origin in the middle, so a box reaches 10 units round its position.
bool TestSprites(int32_t index, SpriteFacts* out)
{
    // Other indexes fail without touching out. Instances that are given no sprite are treated as
    // bare points by the tests below.
    if (index != 0) return false;
    *out = SpriteFacts{1, 20, 20, 10, 10};
    return true;
}

// Base fixture of the tests in this file. It replaces the sprite lookup with TestSprites, so that
// collision boxes have known sizes without loading sprites, and offers a log that event handlers
// write to and TakeLog empties.
class StepStages : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        SpriteQuery_Set(TestSprites);
    }

    void TearDown() override
    {
        // The lookup is global, so it is taken out again before the world is torn down.
        SpriteQuery_Set(nullptr);
        WorldTest::TearDown();
    }

    // Logs "<name> <letter>" with A for the first instance made, B for the second...
    void Record(CObject& object, int32_t type, int32_t subtype, const std::string& name)
    {
        // The name is captured by copy, because the handler runs long after the caller's argument
        // is gone. With the name "step", instance 100003 logs "step C", as 'A' + 2 is 'C'.
        AddEvent(object, type, subtype, [this, name](PTObjectBase* self, PTObjectBase*) {
            m_log.push_back(name + " " + char('A' + Instance_Of(self)->m_id - kFirstId));
        });
    }

    // Returns the log and leaves it empty, so that a check sees just the entries made since the
    // one before it.
    std::vector<std::string> TakeLog() { return std::exchange(m_log, {}); }

    std::vector<std::string> m_log;
};

// ---------------------------------------------------------------- alarms and step passes

struct AlarmCase {
    const char* name;
    int32_t initial;
    // The alarm's value after pass 1, 2 and so on. Its length also decides how many passes the
    // case runs.
    std::vector<int32_t> afterEachPass;
    int firesOnPass; // 0: never
};

// An alarm set to 3 reads 2, 1 and 0 after the first three passes, fires in the third and then
// rests at -1. The event belongs to the step from 1 to 0, which is why an alarm set straight to 0
// drops to -1 without firing.
TEST_F(StepStages, AlarmsCountDownAndFireOnTheirLastStep)
{
    const AlarmCase cases[] = {
        {"set to 3", 3, {2, 1, 0, -1, -1}, 3},
        {"set to 1", 1, {0, -1, -1}, 1},
        {"set to 0 never fires", 0, {-1, -1}, 0},
        {"off stays off", -1, {-1, -1}, 0},
    };
    CObject& object = AddObject(0);
    // Declared outside the loop because the handler below captures it by reference and notes the
    // pass it fired on.
    int pass = 0;
    int firedOn = 0;
    // A value no case reaches, so reading 0 afterwards proves that the handler ran.
    int32_t readDuring = 99;
    AddEvent(object, EVENT_ALARM, 0, [&](PTObjectBase* self, PTObjectBase*) {
        firedOn = pass;
        readDuring = Instance_Of(self)->GetAlarm(0);
    });
    // The passes find objects through these lists, so they are built after the last event has been
    // added.
    BuildObjectEventLists();
    CInstance* instance = MakeInstance(0, kFirstId);
    for (const AlarmCase& c : cases) {
        SCOPED_TRACE(c.name);
        instance->SetAlarm(0, c.initial);
        firedOn = 0;
        readDuring = 99;
        for (pass = 1; pass <= int(c.afterEachPass.size()); ++pass) {
            ProcessAlarms();
            EXPECT_EQ(instance->GetAlarm(0), c.afterEachPass[size_t(pass - 1)]) << "after pass " << pass;
        }
        EXPECT_EQ(firedOn, c.firesOnPass);
        if (c.firesOnPass != 0) {
            // The alarm already reads 0 while its event runs, so a script that looks at it there
            // does not see the 1 from before.
            EXPECT_EQ(readDuring, 0);
        }
    }
}

TEST_F(StepStages, AnAlarmSetAgainInItsEventRepeatsAndOnlyListedObjectsCountDown)
{
    CObject& ticking = AddObject(0);
    AddObject(1); // no alarm events: its alarms are never visited
    std::vector<int> fired;
    int pass = 0;
    AddEvent(ticking, EVENT_ALARM, 11, [&](PTObjectBase* self, PTObjectBase*) {
        fired.push_back(pass);
        // The new value survives the rest of the pass and is not counted down until the next one:
        // 2 becomes 1, then 0 and fires, which gives a period of two passes.
        Instance_Of(self)->SetAlarm(11, 2);
    });
    BuildObjectEventLists();
    CInstance* repeating = MakeInstance(0, kFirstId);
    CInstance* unlisted = MakeInstance(1, kFirstId + 1);
    repeating->SetAlarm(11, 2);
    unlisted->SetAlarm(11, 2);
    for (pass = 1; pass <= 6; ++pass) ProcessAlarms();
    EXPECT_EQ(fired, (std::vector<int>{2, 4, 6}));
    // Still the value it was set to: without an alarm event the countdown itself does not happen,
    // not just the event.
    EXPECT_EQ(unlisted->GetAlarm(11), 2);
}

// A pass works on the instances that existed when it began. F, made in A's Step, is missing from
// that Step pass but takes part in the End Step pass right after it.
TEST_F(StepStages, StepPassesSkipInstancesMadeDuringThemAndThoseGoneOrInactive)
{
    CObject& parent = AddObject(0);
    AddObject(1, 0);
    Record(parent, EVENT_STEP, 1, "begin");
    Record(parent, EVENT_STEP, 2, "end");
    bool made = false;
    AddEvent(parent, EVENT_STEP, 0, [&](PTObjectBase* self, PTObjectBase*) {
        m_log.push_back(std::string("step ") + char('A' + Instance_Of(self)->m_id - kFirstId));
        // Guarded by the flag so that just one instance is made, although this handler runs for A,
        // B and later F.
        if (!made) MakeInstance(0, kFirstId + 5);
        made = true;
    });
    // Object 1 has no events of its own. Inheritance is resolved before the lists are built, so
    // that B takes part through the events of object 0.
    Object_ResolveInheritance();
    BuildObjectEventLists();
    MakeInstance(0, kFirstId);                                              // A
    MakeInstance(1, kFirstId + 1);                                          // B: inherits from 0
    MakeInstance(0, kFirstId + 2)->SetFlag(INSTANCE_DESTROYED, true);       // C
    MakeInstance(0, kFirstId + 3)->SetFlag(INSTANCE_DEACTIVATED, true);     // D
    MakeInstance(0, kFirstId + 4)->SetFlag(INSTANCE_DESTROY_PENDING, true); // E

    ProcessStepEvents(1);
    // C, D and E each carry one of the three excluding flags and appear in none of the passes.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"begin A", "begin B"}));
    ProcessStepEvents(0); // A's Step makes F, which waits for the next pass
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"step A", "step B"}));
    ProcessStepEvents(2);
    // The order goes by object first and by instance second: F was made last, yet it comes before
    // B because it belongs to object 0.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"end A", "end F", "end B"}));
    ProcessStepEvents(0);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"step A", "step F", "step B"}));
}

// ---------------------------------------------------------------- timelines

struct MomentRun {
    // The count kept by Steps, where the first pass of a case is step 1.
    int step;
    int32_t time;
    bool operator==(const MomentRun&) const = default;
};

// GoogleTest finds this by argument lookup and prints a readable pair, not raw bytes, when a
// comparison fails.
void PrintTo(const MomentRun& run, std::ostream* out)
{
    *out << "{step " << run.step << ", moment " << run.time << "}";
}

// These are globals because RunMoment is bound as a plain function and so cannot capture the
// fixture.
std::vector<MomentRun> s_momentRuns;
int s_step = 0;
// Optional action run inside a moment, for tests in which the moment itself changes the instance.
std::function<void(CInstance*, int32_t)> s_momentAction;

void RunMoment(PTObjectBase* self, PTObjectBase*)
{
    // While a moment runs, g_EventNumber holds the time of that moment, which is how one function
    // can serve all three.
    s_momentRuns.push_back({s_step, g_EventNumber});
    if (s_momentAction) s_momentAction(Instance_Of(self), g_EventNumber);
}

// Builds one timeline with moments at 0, 5 and 10 and one instance to play it. Play puts the
// instance at a starting state, Steps runs passes, and s_momentRuns collects which moment ran on
// which step.
class StepStagesTimeline : public StepStages {
protected:
    void SetUp() override
    {
        StepStages::SetUp();
        m_entry = {"twl_Object_timeline_moment", CodeFunction_Of(&RunMoment), nullptr};
        auto code = std::make_unique<CCode>(-1, 0);
        // The code is bound to the address of m_entry, so the entry is a member and lasts as long
        // as the event.
        code->Bind(&m_entry);
        m_event = std::make_unique<CEvent>(std::move(code), 0);
        s_momentRuns.clear();
        s_momentAction = nullptr;
        s_step = 0;
        AddObject(0);
        CTimeline timeline;
        // The three moments share one event and hold it as a raw address. The fixture keeps
        // ownership through m_event, which has to outlive the use of the timeline.
        for (int32_t time : {0, 5, 10}) timeline.moments.push_back({time, reinterpret_cast<uintptr_t>(m_event.get())});
        m_timeline = Timeline_Add(timeline);
        m_instance = MakeInstance(0, kFirstId);
    }

    void TearDown() override
    {
        s_momentAction = nullptr;
        StepStages::TearDown();
    }

    void Play(float position, float speed, bool loop)
    {
        PathAndTimeline& record = m_instance->PathRecord();
        record.timelineIndex = m_timeline;
        record.timelinePosition = position;
        // Previous is set equal to position so that the start does not look like a jump. A gap
        // between the two makes the moments in between run, as the test at speed zero shows.
        record.timelinePrevious = position;
        record.timelineSpeed = speed;
        m_instance->SetFlag(INSTANCE_TIMELINE_RUNNING, true);
        m_instance->SetFlag(INSTANCE_TIMELINE_LOOP, loop);
    }

    // The step count goes up before the pass and carries on over several calls, so Steps(6)
    // followed by Steps(3) ends on step 9.
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i) {
            ++s_step;
            ProcessTimelines();
        }
    }

    CompiledCodeEntry m_entry{};
    std::unique_ptr<CEvent> m_event;
    int32_t m_timeline = -1;
    CInstance* m_instance = nullptr;
};

struct TimelineCase {
    const char* name;
    float start;
    float speed;
    bool loop;
    int steps;
    // Expected moments in running order. Several may share a step when the speed carries the
    // position past more than one.
    std::vector<MomentRun> runs;
    float positionAfter;
};

// A step runs the moments from its starting position up to, but not including, its end. At speed 1
// step 6 goes from 5 to 6 and runs moment 5; at speed 0.5 the position reaches 5 after ten steps,
// so the moment runs on step 11. With looping, step 11 passes 10 and the position returns to 0, so
// step 12 runs moment 0 and step 13 ends at 2. Backwards it is the same with the ends swapped.
TEST_F(StepStagesTimeline, MomentsRunOnTheStepsThatPassThem)
{
    const TimelineCase cases[] = {
        {"speed 1", 0, 1, false, 12, {{1, 0}, {6, 5}, {11, 10}}, 12},
        {"speed 1 looping", 0, 1, true, 13, {{1, 0}, {6, 5}, {11, 10}, {12, 0}}, 2},
        {"speed 0.5", 0, 0.5f, false, 12, {{1, 0}, {11, 5}}, 6},
        {"speed 20 ascending", 0, 20, false, 1, {{1, 0}, {1, 5}, {1, 10}}, 20},
        {"speed -1", 10, -1, false, 12, {{1, 10}, {6, 5}, {11, 0}}, -2},
        {"speed -1 looping", 10, -1, true, 12, {{1, 10}, {6, 5}, {11, 0}, {12, 10}}, 9},
        {"speed -20 descending", 10, -20, false, 1, {{1, 10}, {1, 5}, {1, 0}}, -10},
    };
    for (const TimelineCase& c : cases) {
        SCOPED_TRACE(c.name);
        s_momentRuns.clear();
        // The instance is reused from case to case. Play rewrites its timeline state, and the step
        // count restarts here so that the expected steps count from 1.
        s_step = 0;
        Play(c.start, c.speed, c.loop);
        Steps(c.steps);
        EXPECT_EQ(s_momentRuns, c.runs);
        EXPECT_EQ(m_instance->PathRecord().timelinePosition, c.positionAfter);
    }
}

TEST_F(StepStagesTimeline, AMomentThatSetsThePositionKeepsIt)
{
    s_momentAction = [](CInstance* instance, int32_t time) {
        // Step 6 starts at 5 and would normally end at 6. The 8 written here has to win over that
        // advance.
        if (time == 5) instance->PathRecord().timelinePosition = 8;
    };
    Play(0, 1, false);
    Steps(6);
    EXPECT_EQ(m_instance->PathRecord().timelinePosition, 8);
    // The position step 6 started from, not the one the moment wrote.
    EXPECT_EQ(m_instance->PathRecord().timelinePrevious, 5);
    Steps(3); // 8, 9, then 10 on the ninth step
    EXPECT_EQ(s_momentRuns, (std::vector<MomentRun>{{1, 0}, {6, 5}, {9, 10}}));
}

TEST_F(StepStagesTimeline, AtSpeedZeroAJumpRunsTheMomentsItSkippedOnce)
{
    Play(0, 0, false);
    Steps(1);
    // At speed 0 with no jump the range is empty, so even the moment at the current position does
    // not run.
    EXPECT_TRUE(s_momentRuns.empty());
    m_instance->PathRecord().timelinePosition = 7;
    Steps(2);
    // The jump from 0 to 7 covers the moments 0 and 5 but not 10. They run on step 2, and step 3
    // adds nothing because previous has caught up by then.
    EXPECT_EQ(s_momentRuns, (std::vector<MomentRun>{{2, 0}, {2, 5}}));
}

// Play restores the running flag, the index and the position before each variation, so one
// obstacle is tested at a time. Deactivation comes last because Play does not undo it.
TEST_F(StepStagesTimeline, OnlyRunningTimelinesThatExistTakePart)
{
    Play(0, 1, false);
    m_instance->SetFlag(INSTANCE_TIMELINE_RUNNING, false);
    Steps(1);
    Play(0, 1, false);
    // One past the timeline the fixture added, so it names none.
    m_instance->PathRecord().timelineIndex = m_timeline + 1;
    Steps(1);
    Play(0, 1, false);
    m_instance->SetFlag(INSTANCE_DEACTIVATED, true);
    Steps(1);
    EXPECT_TRUE(s_momentRuns.empty());
    // The stopped instance also does not advance, since its position is still the one Play gave
    // it.
    EXPECT_EQ(m_instance->PathRecord().timelinePosition, 0);
}

// ---------------------------------------------------------------- outside room and boundary

struct Placement {
    float x;
    // Whether the pass after the move raises the event. The room tests below read it differently:
    // once for the crossing in the first, on both of two passes in the second.
    bool raises;
};

// The event marks the change from inside to outside. The edges count as inside, so a point at 640
// is still in and one at 640.5 is out; a box is out only once it has wholly left, at x 650.5,
// where its left edge is 640.5.
TEST_F(StepStages, OutsideRoomIsRaisedOncePerCrossing)
{
    CObject& object = AddObject(0);
    Record(object, EVENT_OTHER, 0, "outside");
    BuildObjectEventLists();
    CInstance* point = MakeInstance(0, kFirstId, 320, 240);
    CInstance* shaped = MakeInstance(0, kFirstId + 1, 320, 240);
    shaped->SetSpriteIndex(0);
    const struct {
        CInstance* instance;
        const char* name;
        std::vector<Placement> path;
    } cases[] = {
        {point,
         "point",
         {{640, false},
          {640.5f, true},
          {700, false},
          {320, false},
          {-0.5f, true},
          {-20, false},
          {0, false},
          {641, true}}},
        // The box reaches 10 units either side: its left edge is at x - 10.
        {shaped, "box", {{645, false}, {650, false}, {650.5f, true}, {700, false}, {630, false}, {-10.5f, true}}},
    };
    for (const auto& c : cases) {
        // The placements build on one another: 700 raises nothing because 640.5 already did, and
        // it takes the return to 320 before -0.5 can raise again.
        for (const Placement& step : c.path) {
            SCOPED_TRACE(std::string(c.name) + " at x " + std::to_string(step.x));
            c.instance->SetPosition(step.x, 240);
            ProcessBoundaryEvents();
            EXPECT_EQ(TakeLog().size(), step.raises ? 1u : 0u);
        }
        // Back inside, with a pass to clear the crossing flag. The point's path ends outside at
        // 641, and the check after the loop needs its flag clear.
        c.instance->SetPosition(320, 240);
        ProcessBoundaryEvents();
    }
    // Without a current room nothing is tested, and the crossing flag keeps its state.
    Run_Room = nullptr;
    // Outside the room's left edge, so a pass with a current room would raise the event and set
    // the flag.
    point->SetPosition(-50, 240);
    ProcessBoundaryEvents();
    Run_Room = &m_room;
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(point->m_instanceFlags & INSTANCE_WAS_OUTSIDE, 0u);
}

// Unlike the outside event, this one keeps no memory of the last pass. A box at x 10 has its left
// edge on 0 and is still wholly inside, at 9 the edge is at -1 and the event is raised, and a box
// wholly outside raises it too.
TEST_F(StepStages, IntersectBoundaryIsRaisedEveryPassWhileNotWhollyInside)
{
    CObject& object = AddObject(0);
    Record(object, EVENT_OTHER, 1, "boundary");
    BuildObjectEventLists();
    CInstance* point = MakeInstance(0, kFirstId, 320, 240);
    CInstance* shaped = MakeInstance(0, kFirstId + 1, 320, 240);
    shaped->SetSpriteIndex(0);
    const struct {
        CInstance* instance;
        const char* name;
        Placement placement;
    } cases[] = {
        {point, "point inside", {320, false}},          {point, "point on the edge", {640, false}},
        {point, "point outside", {640.5f, true}},       {point, "point left of the room", {-1, true}},
        {shaped, "box inside", {630, false}},           {shaped, "box touching the left edge", {10, false}},
        {shaped, "box straddling", {635, true}},        {shaped, "box wholly outside", {700, true}},
        {shaped, "box straddling the left", {9, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both go back inside first, so that an instance left outside by the case before cannot
        // add to the count.
        point->SetPosition(320, 240);
        shaped->SetPosition(320, 240);
        c.instance->SetPosition(c.placement.x, 240);
        ProcessBoundaryEvents();
        // The second pass without a move tells an event raised on every pass, which logs 2, from
        // one raised per crossing, which would log 1.
        ProcessBoundaryEvents();
        EXPECT_EQ(TakeLog().size(), c.placement.raises ? 2u : 0u);
    }
}

// ---------------------------------------------------------------- views

enum class ViewSource { Legacy, Camera, MissingCamera, ViewsOff };

struct ViewCase {
    const char* name;
    ViewSource source;
    float angle;
    // The expected entries in order: the outside events of all instances come before the boundary
    // events.
    std::vector<std::string> log;
};

// Boundary-view follows a different rule from the room's boundary event: D and E lie wholly
// outside the view and get the outside event alone, while B, across the edge, gets the boundary
// event alone. With an empty rectangle everything counts as outside and nothing as crossing.
TEST_F(StepStages, OutsideViewAndBoundaryViewFollowTheViewsShape)
{
    const std::vector<std::string> upright = {"outside D", "outside E", "boundary B"};
    const std::vector<std::string> rotated = {"outside D", "outside E", "outside F", "boundary B"};
    const ViewCase cases[] = {
        {"legacy view", ViewSource::Legacy, 0, upright},
        {"legacy view rotated 30", ViewSource::Legacy, 30, rotated},
        {"legacy view rotated -30", ViewSource::Legacy, -30, rotated},
        {"camera view", ViewSource::Camera, 0, upright},
        {"camera view rotated 30", ViewSource::Camera, 30, rotated},
        {"missing camera: the empty rectangle",
         ViewSource::MissingCamera,
         0,
         {"outside A", "outside B", "outside C", "outside D", "outside E", "outside F"}},
        {"views off", ViewSource::ViewsOff, 0, {}},
    };
    CObject& object = AddObject(0);
    Record(object, EVENT_OTHER, 40, "outside");
    Record(object, EVENT_OTHER, 50, "boundary");
    BuildObjectEventLists();
    CInstance* instances[6];
    for (int i = 0; i < 6; ++i) instances[i] = MakeInstance(0, kFirstId + i);
    // B, C and E become boxes of 20 by 20; A, D and F stay points.
    for (int i : {1, 2, 4}) instances[i]->SetSpriteIndex(0);

    constexpr float x = 100, y = 50, w = 640, h = 360;
    // The view's centre, (420, 230), about which the rotated cases turn.
    constexpr float cx = x + w / 2, cy = y + h / 2;
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The legacy cases run as major version 1, where the view's own rectangle counts. The
        // camera cases run as 2, where the camera the view names takes its place.
        g_GeneralInfo.majorVersion = c.source == ViewSource::Legacy || c.source == ViewSource::ViewsOff ? 1 : 2;
        CameraManager_Get().Clear();
        m_room.m_viewsEnabled = c.source != ViewSource::ViewsOff;
        RoomView& view = m_room.m_views[0];
        // Starts from a default view, because the case before may have left an angle or a camera
        // id behind.
        view = RoomView{};
        view.visible = true;
        view.viewX = x;
        view.viewY = y;
        view.viewWidth = w;
        view.viewHeight = h;
        view.angle = c.angle;
        // With the cameras just cleared no camera has this id, which is what the missing-camera
        // case relies on. The camera case overwrites it below.
        view.cameraId = 5;
        if (c.source == ViewSource::Camera) {
            CCamera* camera = CameraManager_Get().CreateCamera();
            camera->SetViewX(x);
            camera->SetViewY(y);
            camera->SetViewWidth(w);
            camera->SetViewHeight(h);
            camera->SetAngle(c.angle);
            camera->SetDirty(true);
            view.cameraId = camera->GetID();
            // Left at 0 so that the rotated result can come only from the camera's angle.
            view.angle = 0;
        }
        // The middle of the view's left edge, wherever the rotation takes it.
        const double turn = -double(c.angle) * 3.14159265358979323846 / 180.0;
        // For 30 degrees the cosine is about 0.866 and the sine of the negated angle -0.5, so B
        // goes to about (142.9, 70). Without rotation it goes to (100, 230).
        const float edgeX = float(cx - w / 2 * std::cos(turn));
        const float edgeY = float(cy + w / 2 * std::sin(turn));
        instances[0]->SetPosition(cx, cy);       // A: a point in the middle
        instances[1]->SetPosition(edgeX, edgeY); // B: a box across the left edge
        instances[2]->SetPosition(cx, cy);       // C: a box in the middle
        instances[3]->SetPosition(2000, 2000);   // D: a point far off
        instances[4]->SetPosition(2000, 2000);   // E: a box far off
        // At (102, 52) the point is 318 and 178 from the centre, just within the half sizes 320
        // and 180. Turning the view by 30 degrees in either direction puts it past one of them.
        instances[5]->SetPosition(x + 2, y + 2); // F: inside the upright rectangle's corner only
        ProcessBoundaryEvents();
        EXPECT_EQ(TakeLog(), c.log);
    }
}

// ---------------------------------------------------------------- asynchronous requests

int s_requestsDeleted = 0;
// Counters in plain globals, since the request callbacks are plain functions. The async fixture
// sets them back to 0 for each test.
int s_cleanups = 0;
int s_hooks = 0;
// The value FillResultMap returns, which is taken as the subtype of the event to raise. The
// fixture's object listens for 62.
int32_t s_resultKind = 62;
// Remembers the map even when no event is raised, so that a test can still check that it was
// destroyed.
int32_t s_lastResultMap = -1;

struct TestRequest : HTTP_REQ_CONTEXT {
    ~TestRequest() override { ++s_requestsDeleted; }
};

// Plays the part of a request's result function: it hands back a new map through asyncLoad and the
// event's subtype as the return value. The caller then owns the map's destruction.
int32_t FillResultMap(HTTP_REQ_CONTEXT* request, void* userData, int32_t* asyncLoad)
{
    // Start stores the request as its own user data, so the two pointers have to agree.
    EXPECT_EQ(userData, request);
    *asyncLoad = CreateDsMap(1, "id", double(request->m_id), nullptr);
    s_lastResultMap = *asyncLoad;
    return s_resultKind;
}

void CountCleanup(HTTP_REQ_CONTEXT*)
{
    ++s_cleanups;
}

void CountHook(HTTP_REQ_CONTEXT*)
{
    ++s_hooks;
}

// The value under key in the map async_load names; undefined when there is none.
std::string MapEntry(const char* key)
{
    // Depends on the current g_AsyncLoad, so it is useful only inside the event; once the pass is
    // over the index is -1 again.
    CDS_Map* map = GetDsMapByIndex(g_AsyncLoad);
    if (map == nullptr) return "<no map>";
    RValue name;
    RValue_MakeString(&name, key);
    const RValue* value = map->Find(&name);
    RValue_Free(&name);
    if (value == nullptr) return "<no key>";
    // Reals are written as whole numbers, so an id stored as 7.0 compares equal to "7" and not to
    // "7.000000".
    if (value->kind == VALUE_REAL) return std::to_string(int64_t(value->val));
    return Convert_StringText(value);
}

// What an async event saw of async_load.
struct AsyncSeen {
    int32_t map;
    double variable; // async_load as scripts read it
    // Copied out as text during the event, because the map no longer exists when the test checks
    // them.
    std::string id, status, url, contentLength, sizeDownloaded;
};

double AsyncLoadVariable(PTObjectBase* self)
{
    RValue value;
    RValue_MakeUndefined(&value);
    // Goes through the built-in variable table, not the global, so the test covers what a script
    // would read as well.
    EXPECT_TRUE(GetBuiltinVariable(self, FindBuiltinVariable("async_load"), 0, &value));
    return value.val;
}

// Fixture with one object that records what it sees of async_load during event 62. Start puts
// hand-made requests on the real global list, so no network or thread is involved.
class StepStagesAsync : public StepStages {
protected:
    void SetUp() override
    {
        StepStages::SetUp();
        // Needed before an event runs, since AsyncLoadVariable looks async_load up by name.
        InstanceVariables_Register();
        s_requestsDeleted = s_cleanups = s_hooks = 0;
        s_resultKind = 62;
        s_lastResultMap = -1;
        CObject& object = AddObject(0);
        AddEvent(object, EVENT_OTHER, 62, [this](PTObjectBase* self, PTObjectBase*) {
            m_seen.push_back({g_AsyncLoad, AsyncLoadVariable(self), MapEntry("id"), MapEntry("status"), MapEntry("url"),
                              MapEntry("contentLength"), MapEntry("sizeDownloaded")});
            // Stands for a script that cleans up its map itself. It comes after the entry is
            // recorded, as the map cannot be read afterwards.
            if (m_destroyMapInEvent) DsMapDestroyByIndex(g_AsyncLoad);
        });
        BuildObjectEventLists();
        MakeInstance(0, kFirstId);
    }

    // No reset empties the request list: the test's requests go with the test.
    void TearDown() override
    {
        while (g_pHttpHead != nullptr) delete std::exchange(g_pHttpHead, g_pHttpHead->m_next);
        StepStages::TearDown();
    }

    // Linked at the head, as a request thread would.
    TestRequest* Start(int32_t id, int32_t status, bool finished)
    {
        auto* request = new TestRequest;
        request->m_id = id;
        request->m_status = status;
        request->m_finished = finished ? 1 : 0;
        request->m_url = "http://localhost/" + std::to_string(id);
        request->m_userData = request;
        request->m_resultFunction = FillResultMap;
        request->m_cleanupFunction = CountCleanup;
        request->m_completionHook = CountHook;
        request->m_contentLength = 300;
        request->m_sizeDownloaded = 120;
        // The newest request becomes the head, so a pass visits requests in the reverse of the
        // order they were started in.
        request->m_next = g_pHttpHead;
        g_pHttpHead = request;
        // The pointer is good until a pass completes the request, as that deletes it.
        return request;
    }

    std::vector<AsyncSeen> m_seen;
    bool m_destroyMapInEvent = false;
};

TEST_F(StepStagesAsync, AFinishedRequestsMapIsAsyncLoadOnlyDuringItsEvent)
{
    Start(7, HTTP_STATUS_COMPLETE, true);
    ProcessAsyncRequests();
    ASSERT_EQ(m_seen.size(), 1u);
    // Map indexes start at 0 and -1 stands for none, so this shows that a map was really set.
    EXPECT_GE(m_seen[0].map, 0);
    EXPECT_EQ(m_seen[0].variable, m_seen[0].map);
    EXPECT_EQ(m_seen[0].id, "7");
    EXPECT_EQ(g_AsyncLoad, -1);
    // The map is gone once the pass returns, so a script that wants to keep its contents has to
    // copy them in the event.
    EXPECT_EQ(GetDsMapByIndex(m_seen[0].map), nullptr);
    EXPECT_EQ(g_pHttpHead, nullptr);
    // Completion runs the hook and the cleanup and deletes the request, once for each of them.
    EXPECT_EQ(s_hooks, 1);
    EXPECT_EQ(s_cleanups, 1);
    EXPECT_EQ(s_requestsDeleted, 1);
}

TEST_F(StepStagesAsync, AMapTheEventDestroysItselfIsNotDestroyedAgain)
{
    m_destroyMapInEvent = true;
    Start(7, HTTP_STATUS_COMPLETE, true);
    Start(8, HTTP_STATUS_PROGRESS, true);
    ProcessAsyncRequests();
    // 8's progress, 7's completion, and 8's progress again once the walk starts over.
    ASSERT_EQ(m_seen.size(), 3u);
    EXPECT_EQ(g_AsyncLoad, -1);
    // Only 7 is complete. Request 8 is still in progress, stays linked and is deleted by TearDown.
    EXPECT_EQ(s_requestsDeleted, 1);
    EXPECT_EQ(s_cleanups, 1);
}

TEST_F(StepStagesAsync, AResultKindOf59RaisesNothingButItsMapIsStillDestroyed)
{
    s_resultKind = 59;
    Start(7, HTTP_STATUS_COMPLETE, true);
    ProcessAsyncRequests();
    EXPECT_TRUE(m_seen.empty());
    ASSERT_GE(s_lastResultMap, 0);
    // Looked up through s_lastResultMap because no event ran that could have recorded the index.
    EXPECT_EQ(GetDsMapByIndex(s_lastResultMap), nullptr);
    EXPECT_EQ(g_AsyncLoad, -1);
    EXPECT_EQ(s_cleanups, 1);
    EXPECT_EQ(s_requestsDeleted, 1);
}

TEST_F(StepStagesAsync, ProgressIsReportedAndTheRequestStaysWhileUnfinishedOnesWait)
{
    // Its status is already complete, but without the finished mark the pass steps over it.
    TestRequest* waiting = Start(1, HTTP_STATUS_COMPLETE, false);
    TestRequest* progressing = Start(2, HTTP_STATUS_PROGRESS, true);
    ProcessAsyncRequests();
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_seen[0].id, "2");
    EXPECT_EQ(m_seen[0].status, "1");
    EXPECT_EQ(m_seen[0].url, "http://localhost/2");
    EXPECT_EQ(m_seen[0].contentLength, "300");
    EXPECT_EQ(m_seen[0].sizeDownloaded, "120");
    EXPECT_EQ(GetDsMapByIndex(m_seen[0].map), nullptr);
    EXPECT_EQ(g_AsyncLoad, -1);
    EXPECT_EQ(g_pHttpHead, progressing);
    // Progress leaves the list as it was: 2, started last, is still the head and 1 follows.
    EXPECT_EQ(progressing->m_next, waiting);
    EXPECT_EQ(s_requestsDeleted, 0);

    waiting->m_finished = 1;
    progressing->m_status = HTTP_STATUS_COMPLETE;
    ProcessAsyncRequests();
    // One entry from the first pass and one for each completion in the second.
    EXPECT_EQ(m_seen.size(), 3u);
    EXPECT_EQ(g_pHttpHead, nullptr);
    EXPECT_EQ(s_requestsDeleted, 2);
}

// The list reads 2, 1. The pass reports 2's progress, completes 1 and takes it off the list, then
// starts again at the head and meets 2 a second time.
TEST_F(StepStagesAsync, ACompletionWalksAgainFromTheHeadSoAnEarlierProgressIsReportedTwice)
{
    Start(1, HTTP_STATUS_COMPLETE, true);
    Start(2, HTTP_STATUS_PROGRESS, true);
    ProcessAsyncRequests();
    ASSERT_EQ(m_seen.size(), 3u);
    // Id and status joined: "2" and "1" for request 2 in progress.
    EXPECT_EQ(m_seen[0].id + m_seen[0].status, "21");
    EXPECT_EQ(m_seen[1].id, "1");
    EXPECT_EQ(m_seen[2].id + m_seen[2].status, "21");
}

TEST_F(StepStagesAsync, RequestIdsStartAtZero)
{
    // The counter is shared by the whole process, so it is kept and put back at the end of the
    // test.
    const int32_t kept = *Async_RequestCounter();
    *Async_RequestCounter() = 0;
    Async_CreateEventRequest(CreateDsMap(1, "id", 5.0, nullptr), 62);
    auto* linked = new TestRequest;
    // Returns the id it gave out. The queued event before it took 0, so this one gets 1 and the
    // counter stands at 2.
    EXPECT_EQ(HttpRequestList_Link(linked), 1);
    EXPECT_EQ(g_pHttpHead->m_next->m_id, 0);
    EXPECT_EQ(*Async_RequestCounter(), 2);
    *Async_RequestCounter() = kept;
}

TEST_F(StepStagesAsync, EventRequestsRaiseTheirEventWithTheirMapInTheOrderQueued)
{
    Async_CreateEventRequest(CreateDsMap(1, "id", 5.0, nullptr), 62);
    Async_CreateEventRequest(CreateDsMap(1, "id", 6.0, nullptr), 62);
    // One pass finishes both requests, and both maps and both records are gone when it returns.
    ProcessAsyncRequests();
    ASSERT_EQ(m_seen.size(), 2u);
    EXPECT_EQ(m_seen[0].id, "5");
    EXPECT_EQ(m_seen[1].id, "6");
    EXPECT_EQ(GetDsMapByIndex(m_seen[0].map), nullptr);
    EXPECT_EQ(GetDsMapByIndex(m_seen[1].map), nullptr);
    EXPECT_EQ(g_pHttpHead, nullptr);
}

TEST_F(StepStagesAsync, TheListIsEmptiedWithEachRecordsCleanUp)
{
    Start(1, HTTP_STATUS_COMPLETE, false);
    Async_CreateEventRequest(CreateDsMap(1, "id", 2.0, nullptr), 62);
    HttpRequestList_Free();
    EXPECT_EQ(g_pHttpHead, nullptr);
    // Two records are freed, but only the one made by Start carries the counting cleanup and
    // destructor, so both counts are 1.
    EXPECT_EQ(s_cleanups, 1);
    EXPECT_EQ(s_requestsDeleted, 1);
    ProcessAsyncRequests();
    // The queued event went with the list, so freeing drops it without raising it.
    EXPECT_TRUE(m_seen.empty());
}

// ---------------------------------------------------------------- legacy joysticks

JoystickPosition s_pads[2];
// What the fake backend answers with, indexed from 0. A test plugs a joystick in or out by
// changing its s_present entry.
bool s_present[2];
int s_queries = 0;

bool FakeGetPos(uint32_t id, JoystickPosition* out)
{
    // Counted before the presence check, so that failed queries are seen by the tests too.
    ++s_queries;
    if (id > 1 || !s_present[id]) return false;
    *out = s_pads[id];
    return true;
}

// The same function fills both entries, so s_queries counts the calls made through either.
const JoystickBackend kFakeJoysticks{FakeGetPos, FakeGetPos};

class StepStagesJoystick : public StepStages {
protected:
    void SetUp() override
    {
        StepStages::SetUp();
        Joystick_SetBackend(&kFakeJoysticks);
        s_queries = 0;
        for (int j = 0; j < 2; ++j) {
            s_present[j] = false;
            s_pads[j] = JoystickPosition{};
            // The middle of the range from 0 to 65535, between the thresholds of 20000 and 44000,
            // so a pad at rest raises no direction.
            s_pads[j].x = s_pads[j].y = 32767;
        }
    }

    void TearDown() override
    {
        Joystick_SetBackend(nullptr);
        // Set by the last test here. The switches are global, so it is put back even if that test
        // fails.
        g_Switches.noDirectInput = false;
        StepStages::TearDown();
    }

    // An object with every mouse event from 0 to 50, logging the subtype.
    void ListenToEveryMouseEvent(int32_t objectIndex = 0)
    {
        CObject& object = AddObject(objectIndex);
        // Each handler captures its own subtype by copy, so m_subtypes holds the events raised in
        // the order they came.
        for (int32_t subtype = 0; subtype <= 50; ++subtype)
            AddEvent(object, EVENT_MOUSE, subtype,
                     [this, subtype](PTObjectBase*, PTObjectBase*) { m_subtypes.push_back(subtype); });
        BuildObjectEventLists();
        // The object's index also shifts the instance id, so a second call with another index does
        // not reuse an id.
        MakeInstance(objectIndex, kFirstId + objectIndex);
    }

    std::vector<int32_t> m_subtypes;
};

struct PadCase {
    const char* name;
    // Index into s_pads, one less than the joystick number in the case's name.
    int joystick;
    uint32_t x, y, buttons;
    std::vector<int32_t> subtypes;
};

// Joystick 1 uses 16 to 19 for left, right, up and down and 21 onwards for its buttons: 0x5 has
// bits 0 and 2 set and gives 21 and 23, while 0x80 is bit 7 and gives 28. Joystick 2 lies 15
// higher, with left at 31 and its first button at 36. The thresholds themselves raise nothing:
// 19999 is up, 20000 is not, and 44001 is down, 44000 is not.
TEST_F(StepStagesJoystick, DirectionsAndButtonsRaiseTheirMouseEvents)
{
    const PadCase cases[] = {
        {"joystick 1 buttons 1 and 3", 0, 32767, 32767, 0x5, {21, 23}},
        {"joystick 1 left and up", 0, 0, 19999, 0, {16, 18}},
        {"joystick 1 right and down", 0, 65535, 44001, 0, {17, 19}},
        {"axes at the thresholds", 0, 20000, 44000, 0, {}},
        {"joystick 1 button 8", 0, 32767, 32767, 0x80, {28}},
        {"joystick 2 button 1 and left", 1, 100, 32767, 0x1, {31, 36}},
    };
    ListenToEveryMouseEvent();
    s_present[0] = s_present[1] = true;
    for (const PadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both pads go back to the middle with no buttons down, as a case sets just one of them.
        for (JoystickPosition& pad : s_pads) pad = JoystickPosition{32767, 32767};
        s_pads[c.joystick].x = c.x;
        s_pads[c.joystick].y = c.y;
        s_pads[c.joystick].buttons = c.buttons;
        m_subtypes.clear();
        ProcessLegacyJoystickEvents();
        EXPECT_EQ(m_subtypes, c.subtypes);
    }
}

TEST_F(StepStagesJoystick, PresenceIsReadOnceUntilTheWindowAsksAgain)
{
    ListenToEveryMouseEvent();
    s_present[0] = true;
    s_pads[0].buttons = 0x1;
    ProcessLegacyJoystickEvents();
    EXPECT_EQ(LegacyJoystick_Presence(), LEGACY_JOYSTICK_1);
    s_present[1] = true; // plugged in: not seen until presence is read again
    s_pads[1].buttons = 0x1;
    ProcessLegacyJoystickEvents();
    // Joystick 1's button gives 21 on each of the two passes. Joystick 2 would have added 36 had
    // the second pass noticed it.
    EXPECT_EQ(m_subtypes, (std::vector<int32_t>{21, 21}));
    Joystick_RefreshPresence();
    EXPECT_EQ(LegacyJoystick_Presence(), LEGACY_JOYSTICK_1 | LEGACY_JOYSTICK_2);
    s_present[0] = false; // a failing query raises nothing for that joystick
    m_subtypes.clear();
    ProcessLegacyJoystickEvents();
    // Joystick 1 still counts as present, but its position query now fails, so joystick 2's button
    // is all that remains.
    EXPECT_EQ(m_subtypes, (std::vector<int32_t>{36}));
}

TEST_F(StepStagesJoystick, NothingIsAskedWithoutJoystickEventsOrWithNoDirectInput)
{
    CObject& object = AddObject(0);
    // Subtype 20 falls between joystick 1's directions, which end at 19, and its buttons, which
    // begin at 21.
    AddEvent(object, EVENT_MOUSE, 20, [](PTObjectBase*, PTObjectBase*) {}); // not a joystick event
    BuildObjectEventLists();
    s_present[0] = true;
    ProcessLegacyJoystickEvents();
    Joystick_RefreshPresence();
    // Even the explicit refresh asks the backend nothing when no object listens for a joystick
    // event.
    EXPECT_EQ(s_queries, 0);

    LegacyJoystick_Reset();
    // Object 1 now listens for all joystick events, so only the switch can be what holds the
    // queries back.
    ListenToEveryMouseEvent(1);
    g_Switches.noDirectInput = true;
    s_pads[0].buttons = 0x1;
    ProcessLegacyJoystickEvents();
    EXPECT_EQ(s_queries, 0);
    EXPECT_TRUE(m_subtypes.empty());
}

} // namespace

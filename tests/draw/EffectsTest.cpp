// Effect hosts and instances (a filter's, and an effect's made by a compiled constructor), the
// temporary surface pool, the ready-made particle effects and a filter whose shader failed, on
// the recording back end inside a collector world.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../core/GCTestSupport.h"
#include "CodeWriters.h"
#include "DataFileWriter.h"
#include "RecordTestSupport.h"
#include "ShaderTestSupport.h"
#include "core/Array.h"
#include "core/FunctionTable.h"
#include "draw/EffectsManager.h"
#include "draw/FilterHost.h"
#include "draw/FilterInfo.h"
#include "draw/ParticleService.h"
#include "draw/ShaderAsset.h"
#include "draw/SimpleEffects.h"
#include "gfx/MatrixStore.h"
#include "gfx/NativeShader.h"
#include "gfx/RenderState.h"
#include "gfx/RenderTarget.h"
#include "gfx/Surface.h"
#include "gfx/ViewState.h"
#include "gfx/Matrix.h"
#include "layer/Camera.h"
#include "layer/CameraManager.h"
#include "layer/Layer.h"
#include "layer/LayerData.h"
#include "runner/data/GeneralInfo.h"
#include "runner/data/format/CodeFormat.h"
#include "runner/world/EventDispatch.h"
#include "runner/world/FrameClock.h"
#include "runner/world/Room.h"
#include "runner/world/RoomList.h"
#include "runner/world/Script.h"
#include "script/CodeTable.h"
#include "sim/ParticleEffectServices.h"
#include "sim/ParticleRecords.h"
#include "sim/ParticleSystem.h"
#include "sim/ParticleType.h"
#include "sprite/TexturePage.h"

namespace {

// The uniforms declared here decide which of a host's handles are found. The term with the surface
// dimensions is multiplied by 0: it leaves the colour alone but keeps the uniform in use, as a
// GLSL compiler may drop one that is not.
constexpr const char* kFragment = R"(#version 330 core
in vec2 v_uv;
out vec4 o_colour;
uniform sampler2D tw_BaseTexture;
uniform vec4 g_Tint;
uniform vec2 tw_pSurfaceDimensions;
void main()
{
    o_colour = texture(tw_BaseTexture, v_uv) * g_Tint + vec4(tw_pSurfaceDimensions, 0.0, 0.0) * 0.0;
}
)";

// Holds one parameter of each type to be converted. g_Tint gives two defaults for four elements,
// so the rest has to be filled in, and g_Noise names a sprite that does not exist here.
constexpr const char* kTint = R"({"name": "fx_tint", "type": "filter", "parameters": [
    {"name": "g_Tint", "type": "float", "elements": 4, "defaults": [1, 0.5]},
    {"name": "g_On", "type": "bool", "elements": 1, "default": true},
    {"name": "g_Steps", "type": "int", "elements": 1, "arraysize": 3, "default": [1, 2, 3]},
    {"name": "g_Noise", "type": "sampler", "elements": 1, "default": "spr_missing"}]})";

// The compiled constructor of the effect "fx_wave": the struct it builds carries a member of its own.
RValue* WaveConstructor(PTObjectBase* self, PTObjectBase*, RValue* result, int, RValue**)
{
    // The mark by which a test can tell that this constructor ran. It is added to the struct under
    // construction, so the result value is passed back as it came.
    self->AddReal("waves", 3, MEMBER_ATTRIBUTES_DEFAULT);
    return result;
}

// Static, because the script is bound to it by address and must find it there for as long as the
// script table lives.
CompiledCodeEntry s_waveEntry{"twl_Script_fx_wave", CodeFunction_Of(WaveConstructor), nullptr};

class EffectsTest : public RecordedDeviceFixture {
protected:
    // Device, pages and surfaces come first, then the collector world, then effects, shaders and
    // the room, which are made inside that world. TearDown takes these down with the room first.
    void SetUp() override
    {
        RecordedDeviceFixture::SetUp();
        GfxTest_WirePages();
        Surface_Reset();
        GR_D3D_ResetRenderTargetStack();
        GR_D3D_SetRenderTarget(0, GR_D3D_GetScreenTarget());
        m_collector.emplace();
        Effects_Reset();
        std::vector<PackShader> shaders(2);
        shaders[0].name = "fx_tint_shader";
        Pack_CompileShaderTexts(kFilterVertexShader, kFragment, &shaders[0]);
        shaders[1].name = "fx_broken_shader";
        // The vertex text uses an undeclared name, so it cannot compile. The fragment text is the
        // working one, which leaves the vertex stage as the sole cause of the failure.
        Pack_CompileShaderTexts("#version 330 core\nvoid main() { gl_Position = nothing; }\n", kFragment, &shaders[1]);
        m_image = PackShaders(shaders);
        ASSERT_TRUE(LoadShaders(m_image));
        // A filter is tied to the shader called by its name plus "_shader". So "fx_tint" finds a
        // working one, "fx_broken" one that failed to compile, and "blur" has a definition but no
        // shader in the pack.
        Define(kTint);
        Define(R"({"name": "fx_broken", "type": "filter"})");
        Define(R"({"name": "blur", "type": "filter"})");
        m_room = std::make_unique<CRoom>();
    }
    void TearDown() override
    {
        // The room goes before the effects and the collector, because its layers may hold
        // instances that live in the collector's heap.
        m_room.reset();
        Effects_Reset();
        m_collector.reset();
        // Set only by the tests that installed the wave constructor. The script hooks are shared
        // by the whole process, so the saved copy has to go back before the next test.
        if (m_scriptHooks) {
            Script_Free();
            Function_ScriptHooks() = *m_scriptHooks;
        }
        Shader_FreeAssets();
        Shader_FreeAll();
        Surface_Reset();
        GR_D3D_ResetRenderTargetStack();
        RecordedDeviceFixture::TearDown();
        TexturePage_FreeAll();
    }

    static void Define(const char* description)
    {
        auto info = std::make_unique<FilterInfo>();
        // A failed parse returns from Define alone; the calling test goes on without that
        // definition.
        ASSERT_TRUE(FilterInfo_Parse(info.get(), description));
        // Copied before the insert, since the info that owns the name is moved away in the same
        // call.
        const std::string name = info->name;
        Effects_Definitions().Insert(name.c_str(), std::move(info));
    }

    // The effect "fx_wave" and its constructor, script 0 of a one-script table.
    void InstallWaveConstructor()
    {
        DataFileWriter file;
        Pack_WriteScripts(file, {{s_waveEntry.name, 0, true}});
        file.StringTableHere();
        // Kept in a member so the chunk's bytes outlast this function.
        m_scripts = file.Finish();
        ASSERT_TRUE(LoadChunk(m_scripts, "SCPT", SCPT_Load));
        // Bound as Script_Prepare would bind it against a program's compiled code.
        CScript* script = Script_GetByIndex(0);
        script->m_compiled = &s_waveEntry;
        script->m_codeIndex = CODE_INDEX_FLAG;
        // Has to be copied before the next line installs the table's hooks, or TearDown would put
        // back the replaced ones. Holding a value also tells TearDown that there are scripts to
        // free.
        m_scriptHooks = Function_ScriptHooks();
        Script_InstallTableHooks();
        Function_ScriptHooks().indexOf = nullptr;           // a scan: the index is made by Script_Prepare
        ObjectModel_Hooks().scriptExists = Script_HasIndex; // the collector world puts it back
        // The type "effect" makes the host come from the script of the same name instead of from a
        // shader, so the script table above has to be in place when an instance is created.
        Define(R"({"name": "fx_wave", "type": "effect"})");
    }

    // The first two instances of an effect, numbered 1 and 2 as they are made; null when refused.
    static std::pair<EffectInstance*, EffectInstance*> FirstTwo(const char* name)
    {
        // Two separate statements, so that the numbers 1 and 2 follow the order of creation. The
        // check holds only for an effect that the test has not made before.
        EffectInstance* first = Effects_CreateFilterHost(name);
        EffectInstance* second = Effects_CreateFilterHost(name);
        if (first != nullptr && second != nullptr) {
            EXPECT_EQ(first->number, 1) << name;
            EXPECT_EQ(second->number, 2) << name;
        }
        return {first, second};
    }

    // The host's "twAffectsSingleLayerOnly", as a layer's description sets it.
    static void SetSingleLayer(FilterHost* host, bool single)
    {
        // Stored as the integer 0 or 1. A test may call this again on the same host to switch it
        // between the two modes.
        RValue flag;
        RValue_MakeInt32(&flag, single ? 1 : 0);
        host->AddValue("twAffectsSingleLayerOnly", &flag, MEMBER_ATTRIBUTES_DEFAULT);
    }

    // A host of the named filter that draws its layer alone (or the whole target); null when refused.
    static FilterHost* Host(const char* name, bool single)
    {
        EffectInstance* instance = Effects_CreateFilterHost(name);
        EXPECT_NE(instance, nullptr) << name;
        if (instance == nullptr) return nullptr;
        // Works for filters only: an effect's host is a plain struct, for which this lookup gives
        // null, and the next call would then go through that null.
        FilterHost* host = FilterHost_Of(instance->host);
        SetSingleLayer(host, single);
        return host;
    }

    static const RValue* Member(EffectInstance* instance, const char* name)
    {
        // Tests that read the result at once count on the member being there; where it may be
        // missing they check for null first.
        return instance->host->FindValueByName(name);
    }

    static std::vector<double> Numbers(const RValue* value)
    {
        std::vector<double> out;
        // A missing member or one that is not an array gives an empty list, so the caller's
        // comparison fails with both lists printed instead of crashing.
        if (value == nullptr || value->Kind() != VALUE_ARRAY) return out;
        const RefDynamicArrayOfRValue* array = value->AsArray();
        for (int32_t i = 0; i < Array_Length(array); ++i) {
            const RValue& item = array->m_items[i];
            // Items may be integers or reals depending on the parameter's type. Both end up as
            // doubles, so one expected list serves for g_Tint and g_Steps.
            out.push_back(item.Kind() == VALUE_INT32 ? item.AsInt32() : item.AsReal());
        }
        return out;
    }

    // Optional, so that SetUp decides when the collector world begins and TearDown ends it while
    // the device is still up, which a plain member's lifetime would not allow.
    std::optional<CollectorTestScope> m_collector;
    std::vector<uint8_t> m_image;
    std::unique_ptr<CRoom> m_room;
    std::vector<uint8_t> m_scripts;
    std::optional<ScriptTableHooks> m_scriptHooks;
};

TEST_F(EffectsTest, AFilterHostIsBoundToItsShaderWithDefaultsByType)
{
    const auto [first, second] = FirstTwo("fx_tint");
    ASSERT_TRUE(first != nullptr && second != nullptr);
    FilterHost* host = FilterHost_Of(first->host);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->shader, Shader_GetAsset(Shader_FindByName("fx_tint_shader")));
    // Handles follow the order of the declared parameters, so index 0 is g_Tint. The value -1
    // means that the shader has no such uniform.
    EXPECT_NE(host->handles[0], -1) << "g_Tint is a uniform of the shader";
    EXPECT_NE(host->engine[kFilterDimensions], -1);
    EXPECT_EQ(host->engine[kFilterCamOffset], -1) << "not declared by the shader";

    // The two missing defaults are filled with 0, so [1, 0.5] becomes a full vector of four.
    EXPECT_EQ(Numbers(Member(first, "g_Tint")), (std::vector<double>{1, 0.5, 0, 0}));
    ASSERT_EQ(Member(first, "g_On")->Kind(), VALUE_INT32);
    EXPECT_EQ(Member(first, "g_On")->AsInt32(), 1);
    EXPECT_EQ(Numbers(Member(first, "g_Steps")), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Member(first, "g_Noise")->AsInt32(), -1) << "a sampler naming no sprite";
    // A host made on its own starts as affecting the whole target; a layer's description sets 1,
    // as the layer test below shows.
    EXPECT_EQ(Member(first, "twAffectsSingleLayerOnly")->AsInt32(), 0);
}

TEST_F(EffectsTest, NoEffectWithoutItsShaderOrConstructor)
{
    // The three refusals differ: a definition whose shader is absent, a name without a definition
    // or script, and no name at all. Each gives null and raises nothing.
    EXPECT_EQ(Effects_CreateFilterHost("blur"), nullptr) << "no blur_shader";
    EXPECT_EQ(Effects_CreateFilterHost("effect_missing"), nullptr) << "no script of that name";
    EXPECT_EQ(Effects_CreateFilterHost(nullptr), nullptr);
}

TEST_F(EffectsTest, OnlyDeclaredParametersAreSetOrRead)
{
    EffectInstance* instance = Effects_CreateFilterHost("fx_tint");
    ASSERT_NE(instance, nullptr);
    RValue value;
    RValue_MakeReal(&value, 4);
    // An undeclared name is refused before anything is stored, so the host does not gain a member
    // from the attempt.
    EXPECT_FALSE(FX_SetParameter(instance, "g_Other", value));
    EXPECT_FALSE(instance->host->HasMember("g_Other"));
    EXPECT_TRUE(FX_SetParameter(instance, "g_On", value));
    // g_On is declared as a bool with an integer default, yet it now holds the real 4: setting a
    // parameter keeps the value as given and does not convert it to the declared type.
    EXPECT_EQ(Member(instance, "g_On")->AsReal(), 4);
    RValue read;
    // Starts as undefined so that a refused read can be seen to have left it that way.
    RValue_MakeUndefined(&read);
    FX_GetParameter(instance, "g_Other", &read);
    EXPECT_EQ(read.Kind(), VALUE_UNDEFINED);
    FX_GetParameters(instance, &read);
    ASSERT_EQ(read.Kind(), VALUE_OBJECT);
    EXPECT_STREQ(read.AsObject()->m_className, "EffectParameterObject");
    EXPECT_TRUE(read.AsObject()->HasMember("g_Tint"));
    RValue_Free(&read);
    // Reset after the struct is freed; otherwise the last check could not tell an untouched value
    // from the earlier struct.
    RValue_MakeUndefined(&read);
    Define(R"({"name": "fx_bare", "type": "filter"})");
    // There is no "fx_bare_shader" in the pack, so the implementation name points at the working
    // tint shader. The shader's own g_Tint does not count as a parameter, because the definition
    // declares none.
    Effects_Definitions().Find("fx_bare")->implementation = "fx_tint_shader";
    EffectInstance* bare = Effects_CreateFilterHost("fx_bare");
    ASSERT_NE(bare, nullptr);
    FX_GetParameters(bare, &read);
    EXPECT_EQ(read.Kind(), VALUE_UNDEFINED) << "no parameters, no struct";
}

TEST_F(EffectsTest, AnEffectHostIsTheStructItsCompiledConstructorMade)
{
    InstallWaveConstructor();
    const auto [first, second] = FirstTwo("fx_wave");
    ASSERT_TRUE(first != nullptr && second != nullptr);
    // The constructor runs once for each instance, so two instances do not share one struct.
    EXPECT_NE(first->host, second->host);
    EXPECT_EQ(FilterHost_Of(first->host), nullptr) << "no shader behind an effect";
    ASSERT_NE(Member(first, "waves"), nullptr) << "built by the constructor";
    EXPECT_EQ(Member(first, "waves")->AsReal(), 3);
    // Not added by the constructor above: creating the effect puts this member on the struct along
    // with the single-layer flag checked below.
    EXPECT_TRUE(first->host->HasMember("@@Dispose@@"));
    EXPECT_EQ(Member(first, "twAffectsSingleLayerOnly")->AsInt32(), 0);
}

TEST_F(EffectsTest, AnInstanceHeldByALayerKeepsItsHostAlive)
{
    InstallWaveConstructor();
    // Runs the same life cycle for both kinds of host, the one behind a filter and the struct a
    // constructor made.
    for (const char* name : {"fx_tint", "fx_wave"}) {
        SCOPED_TRACE(name);
        CLayer* layer = Room_CreateLayer(m_room.get(), 0, name);
        // The probes outlive the block below and report whether the two objects are still alive
        // without the test using a pointer to either.
        std::optional<Probe> instanceProbe, hostProbe;
        {
            EffectInstance* instance = Effects_CreateFilterHost(name);
            ASSERT_NE(instance, nullptr);
            instanceProbe.emplace(instance);
            hostProbe.emplace(instance->host);
            RValue value;
            RValue_MakeObject(&value, instance);
            // From here the layer holds the instance and the instance holds the host. The block
            // then ends the test's own pointer and value.
            Layer_SetFX(layer, value);
        }
        // The instance that ran the constructor goes first: an instance's shared prototype lives
        // outside the object table, which the heap check would report as a fault of its own.
        Effects_FreeRoomFX();
        // Two rounds, so that an object which survives one collection through leftover marks would
        // still be caught by the next.
        for (int round = 0; round < 2; ++round) {
            GCCollect();
            EXPECT_EQ(HeapFault(), "");
            StepUntilCollected();
        }
        EXPECT_TRUE(instanceProbe->Alive());
        EXPECT_TRUE(hostProbe->Alive());
        RValue undefined;
        RValue_MakeUndefined(&undefined);
        // Setting undefined drops the layer's hold. After the collection both objects must be
        // gone, which shows that nothing else was keeping the instance or, through it, the host.
        Layer_SetFX(layer, undefined);
        GCCollect();
        EXPECT_EQ(HeapFault(), "");
        StepUntilCollected();
        EXPECT_FALSE(instanceProbe->Alive());
        EXPECT_FALSE(hostProbe->Alive());
    }
}

TEST_F(EffectsTest, RoomEndGivesTheTemporarySurfaceBackToThePool)
{
    EffectInstance* instance = Effects_CreateFilterHost("fx_tint");
    ASSERT_NE(instance, nullptr);
    FilterHost* host = FilterHost_Of(instance->host);
    // Stands in for a layer begin whose end did not come before the room closed: the host still
    // holds a surface that the pool counts as in use.
    host->tempSurface = Effects_AcquireTempSurface(8, 8);
    const int32_t surface = host->tempSurface;
    FilterHost_CallMethod(host, "room_end", 0, nullptr);
    EXPECT_EQ(host->tempSurface, -1);
    ASSERT_EQ(Effects_PoolCount(), 1);
    // Giving back differs from freeing. The entry stays in the pool, marked as unused, so the next
    // request for 8 by 8 gets the same surface instead of a new one.
    EXPECT_FALSE(Effects_PoolEntry(0)->inUse);
    EXPECT_TRUE(Surface_Exists(surface)) << "the pool frees it, later";
    EXPECT_EQ(Effects_AcquireTempSurface(8, 8), surface);
}

TEST_F(EffectsTest, LayerEffectsFromTheirDescriptionOrName)
{
    CLayer* described = Room_CreateLayer(m_room.get(), 0, "Tinted");
    described->effectInfo = std::make_unique<LayerEffectInfo>();
    described->effectInfo->type = "fx_tint";
    LayerEffectParam tint;
    tint.name = "g_Tint";
    tint.floats = {0.25f, 0.5f, 0.75f, 1.0f};
    described->effectInfo->params.push_back(tint);
    // This layer has no description, so its name is tried as an effect instead. None matches, and
    // the layer is left without one rather than raising an error.
    CLayer* unnamed = Room_CreateLayer(m_room.get(), 10, "filter_missing");
    Effects_CreateLayerFX(m_room.get(), described);
    Effects_CreateLayerFX(m_room.get(), unnamed);
    EffectInstance* instance = EffectInstance_Of(described->fx.Get());
    ASSERT_NE(instance, nullptr);
    // The description's four values replace the defaults 1, 0.5, 0, 0 that a bare host would
    // carry.
    EXPECT_EQ(Numbers(Member(instance, "g_Tint")), (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
    EXPECT_EQ(Member(instance, "twAffectsSingleLayerOnly")->AsInt32(), 1);
    EXPECT_EQ(unnamed->fx.Get().Kind(), VALUE_UNDEFINED) << "no _filter_missing_shader";
    EXPECT_EQ(m_room->m_effectLayers, std::vector<int32_t>{described->id}) << "the room lists the layer with an effect";

    // Turning the effect off, then on, takes effect at the next step.
    described->effectEnabled = false;
    // The wish and the state in force are two fields. Writing effectEnabled changes nothing by
    // itself; the step copies it to effectEnabledNow, so drawing sees one setting for the whole
    // frame.
    EXPECT_TRUE(described->effectEnabledNow);
    Effects_StepLayerFX(m_room.get());
    EXPECT_FALSE(described->effectEnabledNow);
    described->effectEnabled = true;
    EXPECT_FALSE(described->effectEnabledNow);
    Effects_StepLayerFX(m_room.get());
    EXPECT_TRUE(described->effectEnabledNow);
    // The start time is -1 until a host has been stepped, so another value shows that the step
    // reached this filter.
    EXPECT_EQ(FilterHost_Of(instance->host)->startTime != -1, true) << "stepped";
}

// The game's start makes the effects of every room's layers, not only the current room's; a live
// room built from its definition then shares them and makes none again; the game's end lets every
// one go.
TEST_F(EffectsTest, TheGameStartMakesTheEffectsOfEveryRoomsLayers)
{
    for (int32_t index : {0, 1}) {
        auto room = std::make_unique<CRoom>();
        CLayer* layer = Room_CreateLayer(room.get(), 0, "Tinted");
        layer->effectInfo = std::make_unique<LayerEffectInfo>();
        layer->effectInfo->type = "fx_tint";
        // The room list takes over the room here. The layer pointer above must not be relied on
        // afterwards, and the checks below look the layer up again by name.
        Room_SetDefinition(index, std::move(room), index == 0 ? "rm_first" : "rm_second");
    }
    ASSERT_EQ(Run_Room, nullptr) << "the game's start comes before its first room";
    Effects_InitRoomFX();
    std::vector<EffectInstance*> made;
    for (int32_t index : {0, 1}) {
        SCOPED_TRACE(index);
        CRoom* definition = Room_GetByIndex(index);
        CLayer* layer = Room_FindLayerByName(definition, "Tinted");
        made.push_back(EffectInstance_Of(layer->fx.Get()));
        ASSERT_NE(made.back(), nullptr);
        EXPECT_EQ(definition->m_effectLayers, std::vector<int32_t>{layer->id});
    }
    // Both rooms use the same effect under the same layer name, and still each definition gets an
    // instance of its own.
    EXPECT_NE(made[0], made[1]);

    CRoom live;
    // The layers have to be built before the effects are created: the copied layer brings its
    // definition's instance along, and the next call then finds it present and only lists the
    // layer.
    Room_BuildLayers(&live, Room_GetByIndex(1));
    Effects_CreateRoomFX(&live);
    CLayer* copied = Room_FindLayerByName(&live, "Tinted");
    EXPECT_EQ(EffectInstance_Of(copied->fx.Get()), made[1]) << "the live room's layer shares its definition's";
    // The list holds the live layer's own id, so the room does not depend on the definition's
    // list.
    EXPECT_EQ(live.m_effectLayers, std::vector<int32_t>{copied->id});
    // Lets the live layer's share go before the effects are freed, leaving the definitions as the
    // holders to check.
    Room_ClearLayers(&live);

    Effects_FreeRoomFX();
    for (int32_t index : {0, 1}) {
        CRoom* definition = Room_GetByIndex(index);
        // The layers themselves stay; only their effect is reset to undefined and the room's list
        // emptied, so a new start can fill both again.
        EXPECT_EQ(Room_FindLayerByName(definition, "Tinted")->fx.Get().Kind(), VALUE_UNDEFINED);
        EXPECT_TRUE(definition->m_effectLayers.empty());
    }
    Room_FreeAll();
}

// A single-layer filter draws its layer through the active camera's view on its own target from a
// copy of that camera: the view set on the copy (which rebuilds its matrices) leaves the active
// camera's own matrices as they were, and the copy does not outlive the layer's begin.
TEST_F(EffectsTest, ALayerBeginDrawsThroughACopyOfTheActiveCamera)
{
    FilterHost* host = Host("fx_tint", true);
    ASSERT_NE(host, nullptr);
    CCameraManager& cameras = CameraManager_Get();
    CCamera* active = cameras.CreateCamera();
    active->SetViewX(10);
    active->SetViewY(20);
    active->SetViewWidth(32);
    active->SetViewHeight(24);
    Matrix view = Matrix_Identity();
    view.m[12] = 7.0f; // a view of the game's own, no look-at of the camera's rectangle
    // Set after the rectangle, because setting the view rebuilds the matrices and would replace
    // this one. With 7 in element 12 it differs from what the rectangle gives, so a rebuild on the
    // active camera would be noticed.
    active->SetViewMat(view);
    cameras.SetActiveCamera(active->GetID());
    const int32_t activeId = active->GetID();
    // Finds out which slot comes free next by taking and returning it. The later check relies on
    // the camera manager handing out the same slot again.
    CCamera* probe = cameras.CreateCamera(); // the next free slot, which the copy takes
    const int32_t copySlot = probe->GetID();
    cameras.DestroyCamera(copySlot);

    // Event 8 with number 0 is the draw event, outside which a layer's begin and end do nothing.
    g_EventType = 8;
    g_EventNumber = 0;
    host->LayerBegin(-1);
    // The surface is taken at the begin and held until the end, so the layer's drawing in between
    // lands in it.
    EXPECT_NE(host->tempSurface, -1);
    EXPECT_EQ(cameras.GetCamera(copySlot), nullptr) << "the copy is destroyed again";
    host->LayerEnd(-1);
    g_EventType = g_EventNumber = 0;
    const Matrix& after = cameras.GetCamera(activeId)->GetViewMat();
    // Compared without tolerance: the matrix must be untouched, not merely rebuilt to nearly the
    // same numbers.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(after.m[i], view.m[i]) << "element " << i;
    cameras.SetActiveCamera(-1);
    cameras.Clear();
}

// One frame as the pool sees it: the step, then the draw's acquire and release.
struct PoolFrame {
    bool drawsFilter;
    int32_t entriesAfter;
    // Refers to the surface acquired in the first frame, whose id is remembered even after the
    // pool has freed it.
    bool firstSurfaceExists;
};

TEST_F(EffectsTest, ThePoolReusesBySizeAndFreesAtTheThirdStepAfterRelease)
{
    const PoolFrame frames[] = {
        {true, 1, true},   // frame n: acquired, released (stamped with r)
        {false, 1, true},  // n + 1: the step at r keeps it
        {false, 1, true},  // n + 2: the step at r + 1 keeps it
        {false, 0, false}, // n + 3: the step at r + 2 frees it
    };
    int32_t first = -1;
    for (size_t i = 0; i < std::size(frames); ++i) {
        // The step comes before the draw, as in a real frame, so the first frame's surface meets
        // its first step in the second frame.
        Effects_StepLayerFX(m_room.get());
        if (frames[i].drawsFilter) {
            first = Effects_AcquireTempSurface(16, 8);
            Effects_ReleaseTempSurface(first);
            // Released a moment ago and of equal size, so it is handed out again. This second
            // acquire needs its own release, or the entry would count as in use and the later
            // steps could not free it.
            EXPECT_EQ(Effects_AcquireTempSurface(16, 8), first) << "the same size is reused";
            Effects_ReleaseTempSurface(first);
        }
        EXPECT_EQ(Effects_PoolCount(), frames[i].entriesAfter) << "frame " << i;
        EXPECT_EQ(Surface_Exists(first), frames[i].firstSurfaceExists) << "frame " << i;
    }
}

TEST_F(EffectsTest, ASteadySceneMakesNoSurfaceAfterItsFirstFrame)
{
    int32_t surface = -1;
    // Ten frames are more than the three steps after which an idle surface is freed, so the count
    // stays at 2 only because each frame's use renews both entries.
    for (int frame = 0; frame < 10; ++frame) {
        Effects_StepLayerFX(m_room.get());
        const int32_t single = Effects_AcquireTempSurface(64, 48);
        const int32_t whole = Effects_AcquireTempSurface(64, 48);
        // Equal size is not enough for reuse: the first surface is still in use, so the second
        // request has to get another one.
        EXPECT_NE(single, whole) << "both in use at once";
        Effects_ReleaseTempSurface(whole);
        Effects_ReleaseTempSurface(single);
        if (frame == 0) surface = single;
        EXPECT_EQ(single, surface) << "frame " << frame;
        EXPECT_EQ(Effects_PoolCount(), 2) << "frame " << frame;
    }
    const int32_t other = Effects_AcquireTempSurface(32, 32);
    EXPECT_EQ(Effects_PoolCount(), 3) << "another size is a new surface";
    Effects_ReleaseTempSurface(other);
    Effects_ReleaseTempSurface(other); // not in use: only a message
    EXPECT_EQ(Effects_PoolCount(), 3);
}

// The stacks a filter's drawing touches.
struct Stacks {
    // The member initialisers read the current state, so declaring a Stacks takes a snapshot at
    // that point. Where the declaration stands in a test therefore matters.
    int surfaces = Surface_GetStackDepth();
    int states = g_RenderStateManager.StackDepth();
    float depth = GR_GetDrawDepth();
    int32_t target = Surface_GetTarget();
    Matrix view{};
    ShaderAsset* shader = Shader_GetPending();
    // The view matrix is copied out through a pointer, which an initialiser cannot do as simply,
    // so the constructor body fetches it.
    Stacks() { GR_GetMatrix(eMatrixView, &view); }
    bool operator==(const Stacks& o) const
    {
        // Depth and matrix are compared exactly, since a restored value should be the saved one
        // and not a recomputed neighbour.
        return surfaces == o.surfaces && states == o.states && depth == o.depth && target == o.target &&
               std::equal(view.m, view.m + 16, o.view.m) && shader == o.shader;
    }
};

TEST_F(EffectsTest, AFilterWhoseShaderFailedLeavesEveryStackAtItsDepth)
{
    FilterHost* host = Host("fx_broken", false);
    // A host is made even though the shader did not compile, because the asset exists under its
    // name. The failure therefore has to be dealt with while drawing.
    ASSERT_NE(host, nullptr);
    const int32_t target = Surface_Create(32, 16, -1);
    ASSERT_TRUE(Surface_PushTarget(0, target));
    g_EventType = 8;
    g_EventNumber = 0;
    // A value other than the usual 0, so that a begin or end which reset the depth instead of
    // restoring it would be seen.
    GR_SetDrawDepth(12.0f);
    for (int single = 0; single < 2; ++single) {
        SetSingleLayer(host, single == 1);
        // Taken after the mode is set and just before the begin, so that any difference comes from
        // the begin and end pair alone.
        const Stacks before;
        host->LayerBegin(-1);
        if (single == 1) {
            EXPECT_NE(Surface_GetTarget(), target) << "the layer goes into a temporary surface";
        }
        host->LayerEnd(-1);
        // Begin and end must balance in both modes, or each drawn layer would leave one more entry
        // on a stack. The single-layer mode also gives its temporary surface back.
        EXPECT_TRUE(Stacks() == before) << (single ? "single layer" : "whole target");
        EXPECT_EQ(host->tempSurface, -1);
    }
    g_EventType = g_EventNumber = 0;
    Surface_PopTarget();
}

TEST_F(EffectsTest, LayerBeginAndEndDoNothingOutsideTheDrawEventOrWithoutATarget)
{
    FilterHost* host = Host("fx_tint", true);
    ASSERT_NE(host, nullptr);
    g_EventType = 8;
    g_EventNumber = 64; // Draw GUI
    host->LayerBegin(-1);
    EXPECT_EQ(host->tempSurface, -1);
    // The begin returned before asking the pool for anything, so no surface is left waiting for an
    // end that would also do nothing.
    EXPECT_EQ(Effects_PoolCount(), 0);
    g_EventNumber = 0;
    const Stacks before;
    SetSingleLayer(host, false);
    // The event is right this time, but the whole-target mode has no bound surface to work from,
    // so the end must leave the pool and the stacks as they are.
    host->LayerEnd(-1); // whole target while no surface is bound
    EXPECT_TRUE(Stacks() == before);
    EXPECT_EQ(Effects_PoolCount(), 0);
    g_EventType = g_EventNumber = 0;
}

// ---------------------------------------------------------------------------------------------
// The ready-made effects

class SimpleEffectsTest : public testing::Test {
protected:
    // Needs no device: these tests look at particle systems and types, not at drawing. The
    // services are wired before anything is made, and the clears remove what an earlier test left.
    void SetUp() override
    {
        Particle_WireEffectServices();
        Particle_ClearAll();
        Effect_Reset();
        m_savedInfo = g_GeneralInfo;
        g_GeneralInfo.majorVersion = 2;
        // A speed of 60 gives the factor 0.5, which the expected speeds and lives in the recipe
        // table are worked out for.
        Rate(60, 60);
    }
    void TearDown() override
    {
        // Cleared here as well as in the tests, since a failed ASSERT can leave a test early while
        // this still points at its local room.
        Run_Room = nullptr;
        g_GeneralInfo = m_savedInfo;
        g_GameSpeed.Set(0);
        g_FrameClock.measuredFps = 0;
        Effect_Reset();
        Particle_ClearAll();
        Particle_Services() = ParticleServices{};
    }
    static void Rate(double speed, int32_t measured)
    {
        g_GameSpeed.Set(speed);
        g_FrameClock.measuredFps = measured;
    }
    // One effect into the above system (1; the below one is 0), both emptied first.
    static void Make(int32_t kind, int32_t size, uint32_t colour = 0xFF)
    {
        // Init makes the systems and types if they are missing, and Clear then removes what an
        // earlier Make left, so a loop can call this repeatedly and count one effect's particles.
        Effect_Init();
        Effect_Clear();
        Effect_Create(0, kind, 10, 20, size, colour);
    }
    // The above system's particles as (type, colour) pairs.
    static std::vector<std::pair<int32_t, uint32_t>> Particles()
    {
        std::vector<std::pair<int32_t, uint32_t>> out;
        const ParticleSystem* system = ParticleSystem_Get(1);
        // A system that does not exist counts as having no particles.
        if (system == nullptr) return out;
        for (int32_t i = 0; i < system->count; ++i)
            out.emplace_back(system->particles[size_t(i)].type, system->particles[size_t(i)].colour);
        return out;
    }
    GeneralInfo m_savedInfo;
};

TEST_F(SimpleEffectsTest, SpeedFactorCases)
{
    struct Case {
        double speed;
        int32_t measured;
        float factor;
    };
    // The factor is 30 / speed, so 60 gives 0.5. A measured rate well below the speed takes its
    // place, 30 / 45, while 55 against 60 is close enough to be ignored. At speed 30 a measured 10
    // still gives 1, not 3.
    const Case cases[] = {{60, 60, 0.5f}, {60, 45, 30.0f / 45.0f}, {30, 60, 1.0f}, {30, 10, 1.0f}, {60, 55, 0.5f}};
    for (const Case& c : cases) {
        Rate(c.speed, c.measured);
        EXPECT_FLOAT_EQ(Effect_GetSpeedFactor(), c.factor) << c.speed << " / " << c.measured;
    }
}

TEST_F(SimpleEffectsTest, TheEffectsSystemsSitAboveAndBelowEverything)
{
    Effect_Init();
    ASSERT_TRUE(ParticleSystem_Exists(0));
    ASSERT_TRUE(ParticleSystem_Exists(1));
    EXPECT_EQ(ParticleSystem_Get(0)->depth, 50.0f);
    EXPECT_EQ(ParticleSystem_Get(1)->depth, -15000.0f);
    // Zero keeps the system when a room ends, so the effects carry over from room to room.
    EXPECT_EQ(ParticleSystem_Get(1)->destroyAtRoomEnd, 0);
    // Types 0 to 5 are the explosion's two per size, one for every other kind and size.
    int32_t last = -1, slots = 0;
    // Six for the explosion and three sizes for each of the eleven other kinds: 6 + 33 = 39.
    EXPECT_EQ(ParticleType_CountInUse(last, slots), 39);
    // Once every type is gone, the next effect makes the effects' types again.
    ParticleType_DestroyAll();
    Make(3, 0);
    EXPECT_EQ(ParticleType_CountInUse(last, slots), 39);
    // The small firework's full 75 particles show that the types made again are usable, not just
    // counted.
    EXPECT_EQ(Particles().size(), 75u);
}

TEST_F(SimpleEffectsTest, RecipesPerKindAndSize)
{
    struct Case {
        const char* what;
        int32_t kind;
        int32_t size;
        // For a kind above 0 the number is 3 + 3 * kind + size: the large ellipse, kind 2 and size
        // 2, is 3 + 6 + 2 = 11. The explosion uses 2 * size and the one after it.
        int32_t type; // as made: kind 0 takes 0-5
        std::function<void(const ParticleType&)> check;
        // Compared in order, so the list also fixes the sequence in which an effect makes its
        // particles.
        std::vector<std::pair<int32_t, uint32_t>> particles; // of the above system (empty: not checked)
    };
    using P = std::pair<int32_t, uint32_t>;
    // The small explosion makes 20 particles of its first type in the given colour, followed by a
    // single one of its second type in colour 0.
    std::vector<P> explosion(20, P{0, 0xFF});
    explosion.push_back(P{1, 0});
    const Case cases[] = {
        // f = 0.5: the small explosion's first particles move at 1 and live 20 to 30 steps.
        {"small explosion", 0, 0, 0,
         [](const ParticleType& t) {
             EXPECT_FLOAT_EQ(t.speedMin, 1);
             EXPECT_FLOAT_EQ(t.speedIncrement, -0.05f);
             EXPECT_EQ(t.lifeMin, 20);
             EXPECT_EQ(t.lifeMax, 30);
         },
         explosion},
        {"size 5 is medium",
         0,
         5,
         2,
         [](const ParticleType& t) {
             // A size outside 0 to 2 falls back to medium, so the type looked at is 2, the first
             // of the medium pair.
             EXPECT_FLOAT_EQ(t.sizeMin, 0.3f);
             EXPECT_FLOAT_EQ(t.sizeIncrement, 0.05f);
             EXPECT_EQ(t.lifeMin, 24);
             EXPECT_EQ(t.lifeMax, 34);
         },
         {}},
        {"large ellipse",
         2,
         2,
         11,
         [](const ParticleType& t) {
             EXPECT_FLOAT_EQ(t.sizeIncrement, 0.3f);
             // Half the height of its width turns the round shape into an ellipse.
             EXPECT_FLOAT_EQ(t.yScale, 0.5f);
             EXPECT_EQ(t.lifeMin, 36);
             EXPECT_EQ(t.lifeMax, 40);
         },
         {P{11, 0xFF}}},
        {"small firework", 3, 0, 12,
         [](const ParticleType& t) {
             EXPECT_FLOAT_EQ(t.gravityAmount, 0.05f);
             EXPECT_FLOAT_EQ(t.gravityDirection, 270);
         },
         std::vector<P>(75, P{12, 0xFF})},
        {"small star",
         6,
         0,
         21,
         [](const ParticleType& t) {
             EXPECT_EQ(t.shape, 4);
             EXPECT_FLOAT_EQ(t.sizeMin, 0.4f);
             EXPECT_FLOAT_EQ(t.sizeMax, 0.3f);
             EXPECT_FLOAT_EQ(t.sizeIncrement, -0.01f);
             EXPECT_EQ(t.lifeMin, 40);
         },
         {}},
        {"large cloud",
         9,
         2,
         32,
         [](const ParticleType& t) {
             // The three alphas run from 0 up to 0.3 and back to 0, so a cloud fades in and out
             // over its life.
             EXPECT_FLOAT_EQ(t.alpha1, 0);
             EXPECT_FLOAT_EQ(t.alpha2, 0.3f);
             EXPECT_FLOAT_EQ(t.alpha3, 0);
             EXPECT_EQ(t.lifeMin, 200);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make(c.kind, c.size);
        // Looked up after Make, because the types do not exist until the first effect has been
        // initialised.
        const ParticleType* type = ParticleType_Get(c.type);
        ASSERT_NE(type, nullptr);
        c.check(*type);
        if (!c.particles.empty()) {
            EXPECT_EQ(Particles(), c.particles);
        }
    }
}

TEST_F(SimpleEffectsTest, KindsOutsideTheTableAndRainWithoutARoomMakeNothing)
{
    // 12 and -1 lie outside the kinds 0 to 11. Kind 10 is the rain, which is in the table but
    // makes nothing while there is no current room.
    for (int32_t kind : {12, -1, 10}) {
        SCOPED_TRACE(kind);
        Run_Room = nullptr;
        Make(kind, 1);
        EXPECT_TRUE(Particles().empty());
    }
}

TEST_F(SimpleEffectsTest, LivesRoundTiesToEven)
{
    CRoom room;
    Run_Room = &room;
    Rate(30, 30); // f = 1: snow lives half the room's height
    // Half of 5, 7 and 9 is 2.5, 3.5 and 4.5, which round to the even neighbours 2, 4 and 4.
    // Rounding halves up would give 3, 4 and 5 instead.
    for (const auto& [height, life] : {std::pair{5, 2}, std::pair{7, 4}, std::pair{9, 4}}) {
        SCOPED_TRACE(height);
        room.m_height = height;
        Make(11, 0);
        // Small snow is 3 + 3 * 11 + 0 = 36. The same type shows a new life on each pass, so Make
        // works it out again from the room's present height.
        const ParticleType* type = ParticleType_Get(36);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->lifeMin, life);
        EXPECT_EQ(type->lifeMax, life);
    }
    // The room is a local, so the global pointer has to be cleared before it goes out of scope.
    Run_Room = nullptr;
}

} // namespace

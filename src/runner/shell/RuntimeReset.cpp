#include "runner/shell/RuntimeReset.h"

#include "asset/Extension.h"
#include "asset/AssetLookup.h"
#include "asset/Language.h"
#include "asset/TagManager.h"
#include "asset/TextureDebug.h"
#include "asset/VideoBuiltins.h"
#include "asset/VideoPlayer.h"
#include "audio/AudioMain.h"
#include "sim/MotionGrid.h"
#include "sim/ParticleSystem.h"
#include "sim/PhysicsRoom.h"
#include "sprite/Background.h"
#include "sprite/GifRecorder.h"
#include "sprite/SpriteTable.h"
#include "sprite/TextureLoadManager.h"
#include "core/Array.h"
#include "core/BuiltinVariables.h"
#include "core/GC.h"
#include "core/GCThread.h"
#include "core/ObjectBase.h"
#include "core/ObjectContainer.h"
#include "core/ObjectTable.h"
#include "core/VariableAccess.h"
#include "draw/EffectsManager.h"
#include "draw/LightTable.h"
#include "draw/ShaderAsset.h"
#include "draw/SimpleEffects.h"
#include "draw/SpriteDrawBuiltins.h"
#include "draw/VertexBuffer.h"
#include "font/FontTable.h"
#include "font/Text.h"
#include "gfx/DebugOverlay.h"
#include "gfx/GraphicsDevice.h"
#include "input/Gesture.h"
#include "input/InputUpdate.h"
#include "input/LegacyJoystick.h"
#include "input/PlatformInfoBuiltins.h"
#include "input/PointerEvents.h"
#include "layer/CameraBuiltins.h"
#include "layer/FrameDraw.h"
#include "layer/Layer.h"
#include "layer/LayerBuiltins.h"
#include "lib/AnimCurve.h"
#include "lib/BufferAsync.h"
#include "lib/BufferTable.h"
#include "lib/DsTable.h"
#include "lib/FileBuiltins.h"
#include "lib/Highscore.h"
#include "net/HttpRequestList.h"
#include "net/NetworkTable.h"
#include "rollback/RollbackFrame.h"
#include "runner/builtins/Builtins.h"
#include "runner/builtins/GlobalVariables.h"
#include "runner/builtins/ReleaseMode.h"
#include "runner/builtins/GameSave.h"
#include "runner/builtins/RoomBuiltins.h"
#include "runner/builtins/RunnerInterface.h"
#include "runner/data/GeneralInfo.h"
#include "runner/data/Options.h"
#include "runner/data/Session.h"
#include "runner/shell/GameLoad.h"
#include "runner/shell/GameWindow.h"
#include "runner/shell/MainLoop.h"
#include "runner/shell/WindowServices.h"
#include "runner/world/Instance.h"
#include "runner/world/PathTable.h"
#include "runner/world/Profiler.h"
#include "runner/world/Room.h"
#include "runner/world/RoomList.h"
#include "runner/world/RoomRequest.h"
#include "runner/world/ScriptContext.h"
#include "runner/world/SpatialIndex.h"
#include "runner/world/TimeSource.h"
#include "script/Links.h"
#include "skeleton/SkeletonEvents.h"
#include "skeleton/SkeletonRender.h"

void Runtime_FreeRun()
{
    Highscore_Save();
    // The rollback game's session and the event struct it holds as a root go with the run.
    Rollback_FreeRun();
    Builtins_Free();
    // Before the data structures go: the queued gesture events own their maps.
    Gesture_Reset();
    Runner_ResetReleaseMode();
    // Before the audio system: the video's decode thread feeds a sound source of its own.
    Video_Reset();
    VideoBuiltins_Reset();
    // Before the data file goes: the sounds' device buffers borrow its bytes.
    Audio_Reset();
    // Before the pages: the sprites' frames are their entries, and the masks the data file's bytes.
    Sprite_FreeAll();
    // Skeleton sprites went with the sprites; their render and event state goes with them.
    SkeletonRender_Reset();
    SkeletonEvents_Reset();
    Background_Shutdown();
    // Fonts too: their sheets are entries of the data file's pages.
    Font_Shutdown();
    Text_Shutdown();
    // Before the data file goes too: its pages' textures and the groups' names read its bytes,
    // and the workers may still be reading page files.
    Textures_FreeRun();
    TextureDebug_SetLevel(0);
    // What scripts left open for writing is saved now rather than lost.
    File_CloseAll();
    FreeGameData();
    // The variables go with the functions: the next registration adds both again (left in place
    // they would be added twice and every later id would shift), and the links compiled code
    // resolved against them are stale. After the game data, whose teardown may still run events.
    BuiltinVariables_Free();
    twl::Links_Forget();
    Run_Room = nullptr;
    Run_RoomIndex = -1;
    g_PendingRoomRequest = ROOM_REQUEST_NONE;
    Instance_ClearChangeLists();
    // The instances are gone: the spatial index starts empty, its lists unlinked.
    CollisionTree_Reset();
    HttpRequestList_Free();
    // Sockets and servers close; what they had queued went with the requests.
    Network_Shutdown();
    // After the requests, whose loads gave their buffer references back as they went.
    BufferAsync_Reset();
    // After the requests: their callbacks may lie in an extension's library.
    Extension_Reset();
    TimeSources_Reset();
    // Out of the root container before the run's last collection, which then frees them.
    AnimCurve_FreeAll();
    // The paths, tags and language table go with the data file whose texts they borrow.
    Path_FreeAll();
    // The scripts' motion-planning grids live until the run ends.
    MPGrid_FreeAll();
    TagManager_Reset();
    Language_Reset();
    Asset_ForgetSearches();
    // Before the buffers go: an open recording writes into its own.
    GifRecorder_FreeAll();
    Cameras_Reset();
    // The application surface goes before the graphics reset frees every surface.
    Layers_Reset();
    LayerBuiltins_Reset();
    DrawPass_Reset();
    Surface_ResetBuiltinState();
    ScriptContext_Clear();
    RoomBuiltins_Reset();
    GameSave_Reset();
    Profiler_Get().Free();
    // The effects' definitions, temporary surfaces and constructor instance (out of the root
    // container before the last collection), the ready-made effects and the overlay's figures.
    Effects_Reset();
    Effect_Reset();
    Particle_Shutdown();
    Physics_Shutdown();
    DebugOverlay_Reset();
    // Vertex buffers name formats, which the graphics reset frees.
    VertexBuffer_FreeAll();
    // The assets hold native shaders, which the graphics reset frees.
    Shader_FreeAssets();
    Lights_Reset();
    Graphics_ResetRun();
}

void Runtime_FreeCollected()
{
    BufferTable_FreeAll();
    GCThread_Stop();
    // The roots go first, so that the full collection after them finds every object of the run
    // dead; collected before, what only the roots held would stay in the object table for a later
    // run's collection to free under it.
    if (GlobalObject != nullptr) GC_ReleaseRoots();
    DS_FreeAll();
    // A headless run collects nothing, but its end frees everything all the same.
    GC_SetHeadless(false);
    GCCollect();
    GC_Reset();
    FreeObjectPools();
    // What the roots held (the shared prototypes among it) is freed now; a later run must make
    // it afresh, even one that never makes a new root.
    RootHeldObjects_Forget();
}

void Runtime_ResetGlobals()
{
    Session_ForgetDataFileDirectory();
    g_GeneralInfo = GeneralInfo{};
    g_Options = GameOptions{};
    Options_Reset();
    Array_SetCopyOnWrite(g_Options.copyOnWriteArrays); // what the options applied goes with them
    Global_ResetSetFlags();
    GlobalVariables_Reset();
    Graphics_WindowInit();
    Window_ResetGlobals();
    PointerEvents_ClearPending();
    PointerEvents_ClearFrame();
    Input_Reset();
    LegacyJoystick_Reset();
    Window_TakePauseEventRequest(); // a pause the last run's window asked for is not the next run's
    PauseEvent_Reset();
    MainLoop_Reset();
}

void Runtime_Reset()
{
    Runtime_FreeRun();
    Runtime_FreeCollected();
    Runtime_ResetGlobals();
}

#include "runner/shell/Wiring.h"

#include "asset/AssetLookup.h"
#include "asset/Dll.h"
#include "asset/Extension.h"
#include "asset/TextureDebug.h"
#include "asset/VideoPlayer.h"
#include "asset/VideoPlayer.h"
#include "audio/AudioDebugDraw.h"
#include "audio/AudioMain.h"
#include "audio/AudioServices.h"
#include "core/Console.h"
#include "core/Convert.h"
#include "core/DebuggerHooks.h"
#include "core/ErrorReport.h"
#include "core/Exceptions.h"
#include "core/FunctionTable.h"
#include "core/GC.h"
#include "core/GCThread.h"
#include "core/InstanceProvider.h"
#include "core/Members.h"
#include "core/ObjectBase.h"
#include "core/VariableAccess.h"
#include "debug/DebugCommands.h"
#include "debug/DebugLink.h"
#include "draw/DrawBuiltins.h"
#include "draw/DrawShapes.h"
#include "draw/EffectsManager.h"
#include "draw/GraphicBuiltins.h"
#include "draw/Graphics3D.h"
#include "draw/ParticleService.h"
#include "draw/ShaderAsset.h"
#include "draw/SimpleEffects.h"
#include "draw/SpriteDrawBuiltins.h"
#include "draw/TextureInfoBuiltins.h"
#include "draw/VertexBuffer.h"
#include "font/FontInfoBuiltins.h"
#include "font/FontTable.h"
#include "font/Text.h"
#include "font/TextBuiltins.h"
#include "gfx/DebugOverlay.h"
#include "gfx/DrawState.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/ReadBack.h"
#include "gfx/Surface.h"
#include "gfx/Texture.h"
#include "input/Dialogs.h"
#include "input/ErrorDialog.h"
#include "input/EventNames.h"
#include "input/Gamepad.h"
#include "input/GamepadDevice.h"
#include "input/Gesture.h"
#include "input/InputDialogBuiltins.h"
#include "input/InputEvents.h"
#include "input/InputServices.h"
#include "input/InputState.h"
#include "input/InputUpdate.h"
#include "input/KeyboardMouseBuiltins.h"
#include "input/PlatformInfoBuiltins.h"
#include "input/VirtualKeys.h"
#include "input/WindowInput.h"
#include "runner/builtins/RunnerInterface.h"
#include "layer/Camera.h"
#include "layer/CameraManager.h"
#include "layer/FrameDraw.h"
#include "layer/Layer.h"
#include "layer/LayerBuiltins.h"
#include "layer/LayerData.h"
#include "layer/LayerInstances.h"
#include "layer/LayerTilemapBuiltins.h"
#include "lib/BufferAsync.h"
#include "lib/BufferBuiltins.h"
#include "lib/BufferDevice.h"
#include "lib/BufferTable.h"
#include "lib/DsGrid.h"
#include "lib/DsTable.h"
#include "lib/FileBuiltins.h"
#include "lib/FileServices.h"
#include "lib/LoadSave.h"
#include "lib/MathBuiltins.h"
#include "lib/Utf8.h"
#include "net/AsyncSaveLoad.h"
#include "net/HttpBuiltins.h"
#include "net/HttpRequestList.h"
#include "net/NetworkTable.h"
#include "net/SpriteDownload.h"
#include "platform/Clock.h"
#include "platform/GamepadHardware.h"
#include "platform/Joystick.h"
#include "platform/Window.h"
#include "runner/builtins/ExtensionInterface.h"
#include "runner/builtins/GameSave.h"
#include "runner/builtins/GlobalVariables.h"
#include "runner/builtins/RoomBuiltins.h"
#include "runner/data/Code.h"
#include "runner/data/CommandLine.h"
#include "runner/data/GameData.h"
#include "runner/data/GeneralInfo.h"
#include "runner/shell/DisplayWindowBuiltins.h"
#include "runner/shell/GameWindow.h"
#include "runner/shell/MainLoop.h"
#include "runner/shell/Startup.h"
#include "runner/shell/WindowServices.h"
#include "runner/world/Animation.h"
#include "runner/world/AsyncLoad.h"
#include "runner/world/Cameras.h"
#include "runner/world/Event.h"
#include "runner/world/EventDispatch.h"
#include "runner/world/InstanceDraw.h"
#include "runner/world/InstanceIdIndex.h"
#include "runner/world/FrameClock.h"
#include "runner/world/GameStep.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceListChanges.h"
#include "runner/world/InstanceWorld.h"
#include "runner/world/Object.h"
#include "runner/world/PathTable.h"
#include "runner/world/PhysicsHooks.h"
#include "runner/world/Room.h"
#include "runner/world/RoomChange.h"
#include "runner/world/RoomEffectHooks.h"
#include "runner/world/RoomLayerHooks.h"
#include "runner/world/RoomList.h"
#include "runner/world/RoomRequest.h"
#include "runner/world/Script.h"
#include "runner/world/ScriptContext.h"
#include "runner/world/Timeline.h"
#include "gfx/MatrixStore.h"
#include "sequence/LayerSequenceBuiltins.h"
#include "sequence/SequenceControl.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteTable.h"
#include "sequence/SequenceDraw.h"
#include "sequence/SequenceElement.h"
#include "sequence/SequenceEvents.h"
#include "sequence/SequencePostLoad.h"
#include "sequence/SequenceTrackSteps.h"
#include "sequence/SequenceUpdate.h"
#include "sequence/TrackEvaluation.h"
#include "sequence/SpriteSequence.h"
#include "script/BufferDirect.h"
#include "script/CodeTable.h"
#include "script/DrawDirect.h"
#include "script/GridDirect.h"
#include "script/MathDirect.h"
#include "script/SpriteDirect.h"
#include "script/VertexDirect.h"
#include "script/KeyboardCheck.h"
#include "sim/ParticleDraw.h"
#include "sim/ParticleEffectServices.h"
#include "sim/ParticleStep.h"
#include "sim/ParticleSystem.h"
#include "sim/PathDraw.h"
#include "sim/PhysicsRoom.h"
#include "skeleton/SkeletonInstance.h"
#include "skeleton/SkeletonSprite.h"
#include "skeleton/VectorSprite.h"
#include "sprite/BuiltinImages.h"
#include "sprite/SpriteBody.h"
#include "sprite/SpriteRuntime.h"
#include "sprite/TextureGroupPanel.h"
#include "rollback/RollbackFrame.h"
#include "rollback/RollbackGlobals.h"
#include "rollback/RollbackInput.h"
#include "runner/world/RollbackFrame.h"
#include "sprite/TextureLoadManager.h"
#include "sprite/TexturePage.h"
#include "sprite/TexturedQuad.h"
#include "vm/CodeChunk.h"
#include "vm/VMExec.h"
#include "vm/VMMethodCode.h"
#include "vm/VMVariables.h"

namespace {

void RequestQuit()
{
    g_PendingRoomRequest = ROOM_REQUEST_QUIT;
    PostQuitMessageToWindow();
}

// A camera's matrix, rebuilt first when out of date; null without a camera.
template <void (CCamera::*get)(float*) const>
const float* CameraMatrix(int32_t cameraId)
{
    static float matrix[16];
    CCamera* camera = CameraManager_Get().GetCamera(cameraId);
    if (camera == nullptr) return nullptr;
    if (camera->IsDirty()) camera->RebuildMatrices();
    (camera->*get)(matrix);
    return matrix;
}

void WireCore()
{
    Members_InstallHooks(); // the object model's own member protocol
    ObjectModel_Hooks().gameRunning = Game_IsRunning;
    ObjectModel_Hooks().scriptExists = Script_HasIndex;

    GCRootHooks& roots = GC_RootHooks();
    roots.roomCurrent = [] { return Run_Room != nullptr; };
    roots.scriptContextObject = ScriptContext_Get;
    roots.releaseRunnerRoots = Members_ReleaseRoots;
    GCThread_SetFrameRateSource(FrameClock_FrameRateFromAnyThread);

    InstanceWorld_Install();
    Script_InstallTableHooks();
    Path_InstallQueries(); // path following reads the path table
    Code_SetLinkFiller(CompiledCode_FillLink);
    // A data file whose code entries carry bytecode runs them in the interpreter.
    Code_Hooks().runBytecode = CodeChunk_Execute;
    Code_Hooks().freeBytecode = CodeChunk_Free;

    ErrorReportHooks& report = ErrorReport_Hooks();
    report.requestQuit = RequestQuit;
    report.interpreterPosition = VM_InterpreterPosition; // a runtime error in bytecode names its function
    report.currentEvent = [] { return ReportEvent{g_EventType, g_EventNumber, g_EventObject}; };
    report.objectName = Object_GetName;
    report.timelineName = TimeLine_GetName;
    report.currentRoomName = [] { return Room_GetName(Run_RoomIndex); };

    DsTable_Hooks().resetAsyncLoad = [] { g_AsyncLoad = -1; };
    FileBuiltins_Hooks().registerHttpFunctions = RegisterHttpFunctions;
    // The sockets' per-frame poll at the step's network stage; "-networkdebug" read as it moves.
    GameStep_Services().networkPoll = PollNetwork;
    Network_SetHexDumpSwitch(&g_Switches.networkDebug);
    BufferAsync_Hooks().startRequest = AsyncSaveLoad_Start;

    // The kit's direct entries that the script library answers.
    GridDirect_Hooks().cell = DsGrid_FastCell;
    GridDirect_Hooks().store = DsGrid_FastStore;
    BufferDirectHooks& buffers = BufferDirect_Hooks();
    buffers.readByte = BufferReadByte_Fast;
    buffers.peekByte = BufferPeekByte_Fast;
    buffers.pokeByte = BufferPokeByte_Fast;
    buffers.write = BufferWrite_Fast;
    MathDirect_Hooks().max = Math_Max_Fast;
    MathDirect_Hooks().min = Math_Min_Fast;
}

void WireShell()
{
    Clock_SetMessagePump(ProcessMessages);
    GR_Services().processDeferredDeletes = ProcessDeferredDeletes;
    GR_Services().pumpMessages = ProcessMessages;
    VMExec_Hooks().processMessages = ProcessMessages;
    // The variable services' view of the running bytecode function: its statics and scope chain.
    VariableAccess_Hooks().runningStatics = VM_RunningStatics;
    VariableAccess_Hooks().scopeChainHead = VM_ScopeChainHead;
    // A thrown value's way through the running bytecode frames, and their try blocks.
    Exception_InterpreterHooks().unwindToHandler = VM_UnwindToHandler;
    Exception_InterpreterHooks().tryHook = VM_TryHook;
    Exception_InterpreterHooks().tryUnhook = VM_TryUnhook;
    // A bytecode method called from a built-in or compiled code runs in the interpreter.
    Members_MethodCodeHooks().run = VM_RunMethodCode;

    StartupServices& startup = Startup_Services();
    startup.gameStart = Game_Start;
    startup.gameEnd = Game_End;
    startup.textureLoadManagerInit = TextureLoadManager_Init;

    FrameServices& frame = MainLoop_Services();
    frame.applyQueuedLoad = [] { GameSave_ApplyPendingLoad(); };
    // A restarted game hears of the pads already present (after the old game's end, which keeps
    // the queued events, and before the new one's first frame reads them).
    frame.applyPendingRoomRequest = [] {
        const bool restart = g_PendingRoomRequest == ROOM_REQUEST_RESTART;
        if (restart) Gamepad_PostDiscoveredEvents();
        const bool applied = ApplyPendingRoomRequest();
        // A debugger's breakpoints wait for the restart before they are armed again.
        if (restart) Debug_ResetDataWatches();
        return applied;
    };
    frame.roomSpeed = [] { return Run_Room ? Run_Room->m_speed : int32_t(0); };
    frame.audioTick = Audio_Tick;
    Audio_Services().postEvent = Async_CreateEventRequest;
    Audio_Services().postEventWithBuffer = Async_CreateEventRequestEx;
    frame.textureLoadUpdate = TextureLoadManager_Update;
    frame.videoPoll = Video_Update;
    frame.videoPoll = Video_Update;

    // The window's coordinate conversions read the current room, its views and their cameras.
    WindowRoomServices& window = WindowServices_Room();
    window.roomSize = [](int* width, int* height) {
        if (Run_Room == nullptr) return false;
        *width = Run_Room->m_width;
        *height = Run_Room->m_height;
        return true;
    };
    window.viewDrawsToScreen = [](int slot) {
        if (Run_Room == nullptr || slot < 0 || size_t(slot) >= Run_Room->m_views.size()) return false;
        const RoomView& view = Run_Room->m_views[size_t(slot)];
        return view.visible && view.surfaceId == -1;
    };
    window.camerasInUse = [] { return g_GeneralInfo.CurrentRuntime(); };
}

// Skeleton sprites: the sprite reader reads their blocks through the skeleton folder, whose
// states ask the world for speeds, instances and events, and draw their bounds with lines.
void WireSkeletons()
{
    SpriteBody_Hooks().readSkeleton = SkeletonSprite_ReadBlock;
    SpriteBody_Hooks().readVector = VectorSprite_ReadBody;
    SpriteBody_Hooks().loadSkeletonFile = SkeletonSprite_LoadFile;
    SpriteBody_Hooks().loadVector = VectorSprite_LoadFile;
    // Sprites whose frames a sequence drives: read with the sprites, asked by animation.
    SpriteBody_Hooks().readSequences = SpriteSequence_LoadAll;
    AnimationSequenceServices& sequences = Animation_SequenceServices();
    sequences.facts = SpriteSequence_Facts;
    sequences.wrapHead = SpriteSequence_WrapHead;
    sequences.frameAtHead = SpriteSequence_FrameAtHead;
    SpriteRuntime_Hooks().invalidateInstanceBBoxes = Sprite_InvalidateInstanceBBoxes;
    SpriteRuntime_Hooks().drawFilledCircle = [](float x, float y, float radius) { GR_Draw_Circle(x, y, radius, 0); };
    SpriteRuntime_Hooks().startDownload = SpriteDownload_Start;
    SkeletonWorldHooks& world = SkeletonWorld_Hooks();
    world.gameSpeed = [] { return float(g_GameSpeed.GetFPS()); };
    world.roomSpeed = [] { return Run_Room != nullptr ? float(Run_Room->m_speed) : 0.0f; };
    world.majorVersion = [] { return g_GeneralInfo.majorVersion; };
    world.instanceSprite = [](CInstance* instance) { return instance->m_spriteIndex; };
    world.instanceImageSpeed = [](CInstance* instance) { return instance->m_imageSpeed; };
    world.performOther = [](CInstance* instance, int32_t subtype, int32_t) {
        Instance_PerformEvent(instance, instance, EVENT_OTHER, subtype);
    };
    world.skeletonOf = [](CInstance* instance) { return instance->GetSkeletonInstance(); };
    world.drawLine = GR_Draw_Line;
}

// The graphics device reaches the page table, the image decoders and the textured quad above it.
void WireGraphics()
{
    GraphicsServices& graphics = GR_Services();
    graphics.texturePageFreeTable = TexturePage_FreeTable;
    graphics.texturePageCreateFromRGBA = [](const uint8_t* pixels, int width, int height) {
        if (width <= 0 || height <= 0) return -1;
        return TexturePage_CreateFromRGBA(uint32_t(width), uint32_t(height), pixels,
                                          uint64_t(width) * uint64_t(height) * 4);
    };
    graphics.texturePageGet = TexturePage_GetTexture;
    graphics.texturePageFree = TexturePage_Free;
    graphics.textureFlushAll = Texture_FlushAll;
    graphics.drawResetState = Draw_ResetState;
    graphics.vertexBufferReleaseAllGPU = VertexBuffer_ReleaseAllGPU;
    Buffer_DeviceHooks().vertexBuffer = VertexBuffer_Describe;
    Buffer_DeviceHooks().vertexFormatSize = VertexBuffer_FormatSize;
    GraphicBuiltins_Hooks().registerDisplayWindowFunctions = RegisterDisplayWindowFunctions;
    GraphicBuiltins_Hooks().registerTextFunctions = RegisterTextFunctions;
    GraphicBuiltins_Hooks().registerAssetInformationFunctions = RegisterAssetInformationFunctions;
    GraphicBuiltins_Hooks().applicationSurfaceDisplayRect = [](int rect[4]) {
        const WindowRect4 shown = GetApplicationSurfaceDisplayRect();
        rect[0] = shown.left;
        rect[1] = shown.top;
        rect[2] = shown.right;
        rect[3] = shown.bottom;
    };
    LayerTileset_Hooks().getTexture = Tileset_GetTexture;
    LayerTileset_Hooks().getUvs = Tileset_GetUvs;
    LayerSequenceBuiltin_Hooks().registerFunctions = RegisterLayerSequenceFunctions;
    // draw_enable_drawevent(false) skips the draw pass and the presentation.
    MainLoop_Services().automaticDraw = Draw_DrawingEnabled;
    DrawDirect_Hooks().setColour = GR_Draw_SetColour;
    DrawDirect_Hooks().rectangle = GR_Draw_Rectangle;
    DrawDirect_Hooks().textState = [](DrawTextState* state) {
        const int32_t font = Text_GetFont();
        *state = {double(font),
                  Font_Exists(font),
                  double(Text_GetHAlign()),
                  double(Text_GetVAlign()),
                  double(GR_Draw_GetColour() & 0xFFFFFF),
                  double(GR_Draw_GetAlpha())};
    };
    // draw_path draws the path table's paths.
    Draw_PathServices().drawPath = Path_DrawByIndex;
    SpriteDirectHooks& sprites = SpriteDirect_Hooks();
    sprites.drawSelf = [](PTObjectBase* self) { DrawSelf_Fast(Instance_Of(self)); };
    sprites.drawSprite = [](PTObjectBase* self, int32_t sprite, float subimage, float x, float y) {
        DrawSprite_Fast(Instance_Of(self), sprite, subimage, x, y);
    };
    sprites.drawSpriteExt = [](PTObjectBase* self, int32_t sprite, float subimage, float x, float y, float xscale,
                               float yscale, float angle, int32_t colour, float alpha) {
        DrawSpriteExt_Fast(Instance_Of(self), sprite, subimage, x, y, xscale, yscale, angle, colour, alpha);
    };
    sprites.surfaceSetTarget = [](int32_t surface) { Surface_PushTarget(0, surface); };
    VertexDirectHooks& vertices = VertexDirect_Hooks();
    vertices.begin = VertexFast_Begin;
    vertices.end = VertexFast_End;
    vertices.findTarget = VertexBuffer_FindWriteTarget;
    vertices.grow = VertexBuffer_Grow;
    vertices.submit = VertexBuffer_SubmitFast;
    vertices.shaderReset = ShaderReset_Fast;
    vertices.shaderSet = ShaderSet_Fast;
    vertices.shaderSetUniformF = ShaderSetUniformF_Fast;
    vertices.shaderSetUniformI = ShaderSetUniformI_Fast;
    vertices.matrixGet = MatrixGet_Fast;
    vertices.matrixSet = MatrixSet_Fast;
    vertices.matrixMultiply = MatrixMultiply_Fast;

    TextureServices& textures = GR_TextureServices();
    textures.pageDataSize = TexturePage_DataSize;
    textures.pageDataDecode = TexturePage_DecodeData;
    textures.texturePageCreateRenderTarget = [](int width, int height, bool renderTarget) {
        if (width <= 0 || height <= 0) return -1;
        return TexturePage_CreateRenderTarget(uint32_t(width), uint32_t(height), renderTarget, 0);
    };
    textures.texturePageGetTexture = TexturePage_GetTexture;
    textures.texturePageUpdateGroupStatus = TexturePage_UpdateGroupStatus;
    textures.textureDebugLogUnpacked = TextureDebug_LogUnpacked;
    textures.textureDebugLogFlushed = TextureDebug_LogFlushed;
    textures.textureEmitQuad = [](Texture* texture, const float corners[8], const float uv[4],
                                  const uint32_t colours[4]) {
        return Texture_EmitQuad(texture, corners[0], corners[1], corners[2], corners[3], corners[4], corners[5],
                                corners[6], corners[7], uv[0], uv[1], uv[2], uv[3], colours[0], colours[1], colours[2],
                                colours[3]);
    };
}

// The window conversions of the mouse's position take the window's and the back buffer's sizes
// from the display record. With a window, they are recorded there before each input update, so
// the frame converts with the sizes the window has then (a zero window width made every room
// position the largest integer). The window size is the client area's as the window reports it,
// since that is what mouse positions are measured in: a size the display layer has not applied
// (yet), such as the frames before a resize settles or a frame dragged by the user, still maps
// the whole picture.
void RecordDisplaySizes()
{
    const GraphicsDeviceState& g = g_GraphicsDevice;
    if (g.window == nullptr) return;
    int width = 0, height = 0;
    g.window->GetSize(&width, &height);
    const bool known = width > 0 && height > 0;
    g_WindowDisplay.windowWidth = known ? width : g.windowWidth;
    g_WindowDisplay.windowHeight = known ? height : g.windowHeight;
    g_WindowDisplay.backBufferWidth = g.backBufferWidth;
    g_WindowDisplay.backBufferHeight = g.backBufferHeight;
}

// Input: the window's messages feed the pending copy, the frame merges it, the step raises the
// events from it, and error reports name events and show their dialog through it.
void WireInput()
{
    WindowInputHandlers& handlers = GameWindow_InputHandlers();
    handlers.keyDown = [](int key, bool repeat, uint32_t modifiers) { IO_OnKeyDown(key, modifiers, repeat); };
    handlers.keyUp = [](int key, uint32_t) { IO_OnKeyUp(key); };
    handlers.character = [](const char* utf8) {
        if (utf8[0] != '\0') IO_OnChar(utf8_extract_char(&utf8));
    };
    handlers.mouseMove = IO_OnMouseMove;
    handlers.buttonDown = IO_OnMouseDown;
    handlers.buttonUp = IO_OnMouseUp;
    handlers.wheel = [](int delta, uint32_t modifiers, int x, int y) {
        bool handled = false;
        if (delta > 0) IO_OnMouseWheelUp(modifiers, x, y, &handled);
        if (delta < 0) IO_OnMouseWheelDown(modifiers, x, y, &handled);
    };
    handlers.clearInput = [] {
        IO_ClearKeyboard();
        IO_ClearMouseDevice(0);
    };
    handlers.touch = IO_OnTouch;
    handlers.devicesChanged = [](bool directInput) {
        Gamepad_ScanXInput();
        if (directInput) Gamepad_EnumerateDirectInput();
    };
    // Gamepad slots and the legacy joystick queries read SDL's controllers and joysticks.
    GamepadHardware_Set(GamepadHardware_Sdl());
    Joystick_SetBackend(Joystick_SdlBackend());

    InputServices& input = Input_Services();
    input.pumpMessages = ProcessMessages;
    input.roomPosition = [](int device, int* x, int* y) {
        *x = Window_ViewsMouseGetX(device);
        *y = Window_ViewsMouseGetY(device);
    };
    input.windowHandle = []() -> void* {
        IWindow* window = GameWindow_Get();
        return window != nullptr ? window->GetNativeHandle() : nullptr;
    };
    input.windowHasFocus = [] {
        IWindow* window = GameWindow_Get();
        return window != nullptr && window->HasInputFocus();
    };
    input.viewPosition = Window_ConvertToViewPosition;
    input.windowToRoom = ConvertWindowToRoomPosition;
    input.viewAtPosition = Window_GetViewAtPosition;
    // Without a window (headless) no display is asked, which would start the video system.
    input.displayDpi = [](float* x, float* y) {
        IWindow* window = GameWindow_Get();
        return window != nullptr && Window_GetDisplayDPI(x, y, window->GetDisplayIndex());
    };
    WindowServices_Room().deviceMousePosition = IO_GetDevicePosition;

    MainLoop_Services().inputUpdate = [] {
        RecordDisplaySizes();
        IO_UpdateFrame();
        // A focus loss since the last frame pauses this one.
        if (Window_TakePauseEventRequest()) RequestPauseEvent();
        ProcessPauseEvent();
    };
    // The GUI size stays the window's until display_set_gui_size arrives.
    MainLoop_Services().drawVirtualKeys = [] {
        const WindowRect4 surface = GetApplicationSurfaceDisplayRect();
        IO_DrawVirtualKeys(-1, -1, surface.left, surface.top);
    };
    Startup_Services().inputInit = IO_Init;
    Startup_Services().inputShutdown = [] {
        IO_End();
        Gesture_FreeAll();
    };
    KeyboardCheck_Hooks().keyboardCheck = KeyboardCheck_Fast;
    KeyboardCheck_Hooks().keyboardCheckInFrame = KeyboardCheckInFrame_Fast;
    GameStep_Services().keyboardEvents = DispatchKeyboardEvents;
    GameStep_Services().mouseEvents = DispatchMouseEvents;

    ErrorReportHooks& report = ErrorReport_Hooks();
    report.eventName = GetEventName;
    report.clearInput = IO_ClearInput;
    report.showErrorDialog = ShowErrorDialog;
    RoomChange_Services().clearInput = IO_ClearInput;
    RoomChange_Services().showCursor = [] { Window_SetCursor(kWindowCursorDefault); };
    RoomChange_Services().roomEnded = IO_ClearVirtualKeyStates;
    RoomChange_Services().textReset = Text_Reset;
    RoomChange_Services().sizeRenderArea = UpdateWindowSizeFromViews;
}

void WireSubsystems()
{
    InstanceLists_Services().updateOggStreams = Audio_PollStreamsOnMainThread;
    // Rooms make, copy and drop the cameras of their views; the step and the window read them.
    CameraServices& cameras = World_Cameras();
    cameras.inverseViewProjection = CameraMatrix<&CCamera::GetInverseViewProjection>;
    cameras.viewProjection = CameraMatrix<&CCamera::GetViewProjection>;
    cameras.updateWhenDirty = [](int32_t cameraId) { CameraManager_Get().UpdateWhenDirty(cameraId); };
    cameras.createFromRoomView = [](const RoomViewRecord& record) {
        return CameraManager_Get().CreateFromRoomView(&record)->GetID();
    };
    cameras.cloneCamera = [](int32_t cameraId, bool roomCopy) {
        const CCamera* copy = CameraManager_Get().CloneCamera(cameraId, roomCopy);
        return copy != nullptr ? copy->GetID() : -1;
    };
    cameras.createScriptInstance = [] { CameraManager_Get().CreateScriptInstance(); };
    cameras.keepCamera = [](int32_t cameraId, bool keep) {
        if (CCamera* camera = CameraManager_Get().GetCamera(cameraId)) camera->SetKeep(keep);
    };
    cameras.clearRoomCameras = [](bool gameEnding) { CameraManager_Get().ClearRoomCameras(gameEnding); };

    // Rooms keep their layers in the layer subsystem; the frame draws them through the views.
    RoomLayerServices& layers = Room_LayerServices();
    layers.load = Room_LoadLayers;
    layers.build = Room_BuildLayers;
    layers.assignInstances = Room_AssignInstanceLayers;
    layers.addInstance = Room_AddInstanceToLayer;
    layers.removeInstance = Room_RemoveInstanceFromLayer;
    layers.addInstanceOnLayer = Layer_AddInstance;
    layers.reorderInstance = Layer_ReorderInstanceElement;
    layers.cleanup = Room_CleanupLayerElements;
    layers.update = Room_UpdateLayers;
    layers.carriedLayerName = Room_CarriedLayerName;
    layers.carriedLayer = Room_CarriedLayer;
    layers.addSequenceLayer = Sequence_AddRoomSequenceLayer;
    InstanceLists_Services().moveToDepthLayer = [](CInstance* instance) {
        Room_UpdateInstanceDepth(Run_Room, instance);
    };
    MainLoop_Services().drawFrame = DrawFrame;
    // Buffers read surfaces (buffer_get_surface), the application surface among them.
    BufferDeviceHooks& device = Buffer_DeviceHooks();
    device.surfaceExists = Surface_Exists;
    device.surfaceWidth = Surface_GetWidth;
    device.surfaceHeight = Surface_GetHeight;
    device.readSurfacePixels = [](int32_t surface, int32_t width, int32_t height) {
        return Surface_GetPixels(surface, 0, 0, width, height);
    };
    // ... and write them (buffer_set_surface, the video's frames).
    device.writeSurfacePixels = [](int32_t surface, const uint8_t* pixels, int32_t width, int32_t height) {
        GR_Texture_WritePixels(pixels, GR_TextureServices().texturePageGetTexture(Surface_GetTexture(surface)), 0, 0,
                               width, height);
    };
    // The surface stack saves and restores the cameras' views, and the GUI's projection.
    SurfaceServices& surfaces = Surface_Services();
    surfaces.currentCameraView = DrawPass_CurrentCameraView;
    surfaces.restoreCameraView = DrawPass_RestoreCameraView;
    surfaces.setCameraView = [](float x, float y, float width, float height, float angle) {
        if (!g_GeneralInfo.CurrentRuntime()) return false;
        SetViewFromDefaultCamera(x, y, width, height, angle);
        return true;
    };
    surfaces.guiDrawing = DrawPass_InGui;
    surfaces.setGuiProjection = SetGUIProjection;
    TexturedQuad_Services().perspectiveCamera = DrawPass_PerspectiveCamera;
    DrawPassServices& pass = DrawPass_Services();
    pass.windowColour = [] { return Window_GetColour() & 0xFFFFFFu; };
    pass.cursorSprite = GlobalVariables_CursorSprite;
    pass.mouseWindowPosition = [](float* x, float* y) {
        *x = float(Window_MouseGetX());
        *y = float(Window_MouseGetY());
    };
    pass.applicationSurfaceDisplayRect = [](float rect[4]) {
        const WindowRect4 shown = GetApplicationSurfaceDisplayRect();
        rect[0] = float(shown.left);
        rect[1] = float(shown.top);
        rect[2] = float(shown.right - shown.left);
        rect[3] = float(shown.bottom - shown.top);
    };

    // Scripts read the command line's parameters; the game-file dialog goes through the files.
    FileServicesHooks& files = FileServices_Hooks();
    files.parameterCount = CommandLine_TokenCount;
    files.parameterString = CommandLine_Token;
    files.preGraphicsInit = [](const char* file, const char* argument) {
        // options.ini is read before the data file's header names the save area: the library is
        // looked for among the game's files alone (the header pass sets both folders again).
        LoadSave_SetDirectories(GameData_Directory().c_str(), "");
        Extension_RunPreGraphicsInit(file, "PreGraphicsInitialisation", argument);
    };
    files.openFileDialog = [](const char* filter, std::string* path) {
        DialogRequest request;
        request.kind = DialogKind::OpenFile;
        request.filters = Dialogs_ParseFilter(filter);
        const DialogAnswer answer = Dialogs_RunModal(request);
        if (!answer.ok) return false;
        *path = answer.text;
        return true;
    };

    // Extensions: scripts reach their library functions by id, the game's start and end run
    // their files' functions, and each library's initialiser receives the runner interface.
    ExtensionTableHooks& extensionCalls = Function_ExtensionHooks();
    extensionCalls.find = Extension_FindFunction;
    extensionCalls.kind = Extension_IdKind;
    extensionCalls.dllCall = [](PTObjectBase* self, PTObjectBase* other, int32_t id, RValue* result, int argc,
                                RValue* args) { Extension_CallById(self, other, id, argc, args, result); };
    RoomChange_Services().extensionInitialise = Extension_Initialise;
    RoomChange_Services().extensionFinalise = Extension_Finalise;
    Extension_Services().fillRunnerInterface = [](PTRunnerInterface* table) {
        RunnerInterface_Fill(table, ShowMessageBox);
    };
    GameData_Services().askForGameFile = ChooseGameFileDialog;
}

// The debug overlay draws with the built-in font, reads the mouse and the application surface.
void WireDebugOverlay()
{
    DebugOverlayServices& overlay = DebugOverlay_Services();
    overlay.audioPanel = Audio_DebugPanel;
    overlay.textureGroupPanel = TextureGroupPanel_Draw;
    overlay.font = BuiltinImages_DebugFont;
    overlay.mouse = [](float* x, float* y, bool* leftReleased) {
        int px = 0, py = 0;
        IO_GetDevicePosition(0, &px, &py);
        *x = float(px);
        *y = float(py);
        *leftReleased = IO_MouseButtonReleased(1, 0);
        return true;
    };
    overlay.applicationSurfaceSize = [](int32_t* width, int32_t* height) {
        const int32_t surface = AppSurface_Id();
        if (!Surface_Exists(surface)) return false;
        *width = Surface_GetWidth(surface);
        *height = Surface_GetHeight(surface);
        return true;
    };
}

// Layer effects: made, stepped, told of rooms and freed with the game; drawn around their layers.
void WireEffects()
{
    RoomEffectServices& rooms = RoomEffect_Services();
    rooms.gameStart = Effects_InitRoomFX;
    rooms.gameEnd = Effects_FreeRoomFX;
    rooms.roomBegin = [] {
        Effects_CreateRoomFX(nullptr);
        Effect_Clear();
    };
    rooms.roomStarted = [] { Effects_BroadcastToLayerFX("room_start", nullptr, false); };
    rooms.roomEnding = [] { Effects_BroadcastToLayerFX("room_end", nullptr, false); };
    GameStep_Services().layerEffectsStep = [] { Effects_StepLayerFX(nullptr); };
    DrawPass_Services().layerEffectCall = Effects_LayerCall;
}

// Particles: the ready-made effects' systems and types, the last stage of the step, the depth
// changes applied with the instance lists, room end and start, and drawing by layer element or,
// in rooms without layers, by depth.
void WireParticles()
{
    Particle_WireEffectServices();
    GameStep_Services().particlesUpdate = ParticleSystem_UpdateAll;
    InstanceLists_Services().moveQueuedParticleSystems = ParticleSystem_MoveQueuedToDepth;
    RoomChange_Services().particlesDetach = ParticleSystem_DetachFromRoom;
    RoomChange_Services().particlesAttach = ParticleSystem_AttachToRoom;
    DrawPassServices& pass = DrawPass_Services();
    pass.drawParticleSystem = ParticleSystem_DrawAuto;
    pass.particleMaxDepth = ParticleSystem_MaxDepth;
    pass.particleNextDepthBelow = ParticleSystem_NextDepthBelow;
    pass.drawParticlesAtDepth = ParticleSystem_DrawAtDepth;
}

// Sequence elements: their instances made and let go of with the elements, played each step.
// Rollback games: the frame hook runs the main loop's frame pieces, the guard and the rule for
// managed instances are the variable access's, and a window position becomes a room position
// through the views.
void WireRollback()
{
    RollbackFrameServices& frame = RollbackFrame_Services();
    frame.begin = FrameBody_Begin;
    frame.input = FrameBody_Input;
    frame.draw = FrameBody_Draw;
    frame.collectGarbage = FrameBody_CollectGarbage;
    frame.applyPendingRoomRequest = FrameBody_ApplyPendingRoomRequest;
    VariableAccessHooks& access = VariableAccess_Hooks();
    access.managedRuleOn = Rollback_ManagedRuleFlag();
    access.managedReadOnlyCount = ManagedObjectGuard_Depth;
    access.managedReason = ManagedObjectGuard_Reason;
    RollbackInput_Hooks().windowToRoom = ConvertWindowToRoomPosition;
}

// A sequence text track's key between its lay-out and its end: the draw font, colour and alpha
// it replaced, and its lines. Main thread only.
struct SequenceTextDraw {
    int32_t font = -1;
    uint32_t colour = 0;
    float alpha = 1.0f;
    float characterSpacing = 0.0f;
    TextLineList lines;
};
SequenceTextDraw& CurrentSequenceText()
{
    static SequenceTextDraw text;
    return text;
}

void WireSequences()
{
    Layer_SequenceHooks().initElement = SequenceElement_Init;
    Layer_SequenceHooks().cleanupElement = SequenceElement_Cleanup;
    Layer_SequenceHooks().animateSprite = SpriteSequence_AnimateElement;
    SequenceUpdateStages& stages = SequenceUpdate_Stages();
    stages.evaluateTracks = Sequence_EvaluateTracks;
    stages.startInstance = SequenceInstance_Start;
    stages.detachControlledInstances = SequenceInstance_DetachControlledInstances;
    stages.releaseControlledInstances = SequenceInstance_ReleaseControlledInstances;
    TrackEvaluationSteps& kinds = TrackEvaluation_Steps();
    kinds.graphic = Sequence_EvaluateGraphicTrack;
    kinds.nestedOrigin = Sequence_EvaluateSequenceTrackOrigin;
    kinds.audio = Sequence_EvaluateAudioTrack;
    kinds.nestedPlay = Sequence_EvaluateSequenceTrackPlay;
    kinds.instance = Sequence_EvaluateInstanceTrack;
    stages.queueEvents = SequenceInstance_QueueEvents;
    stages.clearQueuedEvents = SequenceEvents_ClearQueues;
    stages.deliverQueuedEvents = SequenceEvents_Deliver;
    stages.runEvent = [](CSequenceInstance* instance, int32_t event) { SequenceInstance_RunEvent(instance, event, 0); };
    GameStepServices& step = GameStep_Services();
    step.sequencesBeginStep = [] { Sequence_RunEventForAll(Run_Room, EVENT_STEP, 1); };
    step.sequencesStep = [] {
        Sequence_UpdateAll(Run_Room);
        Sequence_RunEventForAll(Run_Room, EVENT_STEP, 0);
    };
    step.sequenceBroadcasts = Sequence_BroadcastSpriteEvents;
    step.sequencesEndStep = [] { Sequence_RunEventForAll(Run_Room, EVENT_STEP, 2); };
    Animation_SequenceServices().dispatchCrossedEvents = SequenceEvents_CollectInstanceSprite;
    AsyncEvent_Hooks().sequences = [](int32_t kind) { Sequence_RunEventForAll(Run_Room, EVENT_OTHER, kind); };
    SequenceDrawServices& draw = SequenceDraw_Services();
    draw.getWorld = [](Matrix* out) { GR_GetMatrix(eMatrixWorld, out); };
    draw.setWorld = [](const Matrix& world) { GR_SetMatrixAndInvalidate(eMatrixWorld, &world); };
    draw.drawSprite = [](int32_t sprite, float image, const Matrix& transform, float x, float y, float xscale,
                         float yscale, uint32_t colour, float alpha) {
        if (const CSprite* s = Sprite_Get(sprite)) s->DrawPlaced(image, transform, x, y, xscale, yscale, colour, alpha);
    };
    draw.drawInstance = [](int32_t id) {
        constexpr uint32_t kDrawsMask = INSTANCE_DESTROYED | INSTANCE_DEACTIVATED | INSTANCE_VISIBLE |
                                        INSTANCE_DESTROY_PENDING;
        CInstance* instance = FindInstanceById(id);
        if (!instance || (instance->m_instanceFlags & INSTANCE_DRAWN_BY_SEQUENCE) == 0 ||
            (instance->m_instanceFlags & kDrawsMask) != INSTANCE_VISIBLE)
            return;
        if (instance->m_object && instance->m_object->HasEvent(EVENT_DRAW, 0))
            Instance_PerformEvent(instance, instance, EVENT_DRAW, 0);
        else
            Instance_DrawDefault(instance);
    };
    draw.layOutText = [](const SequenceText& t, int32_t* width, int32_t* height) {
        SequenceTextDraw& d = CurrentSequenceText();
        d.font = Text_GetFont();
        d.colour = GR_Draw_GetColour();
        d.alpha = GR_Draw_GetAlpha();
        d.characterSpacing = t.characterSpacing;
        Text_SetFont(t.font);
        GR_Draw_SetColour(t.colour);
        GR_Draw_SetAlpha(t.alpha);
        Text_SelectFont();
        // The box comes from the track's keyframes: any float, held to the int32 range.
        Text_BuildLines(t.text, &d.lines, Convert_ClampToInt32(t.boxWidth), Convert_ClampToInt32(t.boxHeight),
                        uint32_t(t.alignment), t.wrap, t.characterSpacing, t.lineSpacing, t.paragraphSpacing, width,
                        height);
    };
    draw.drawTextLines = [] {
        const SequenceTextDraw& d = CurrentSequenceText();
        Text_DrawSequenceText(0.0f, 0.0f, d.lines, d.characterSpacing);
    };
    draw.endText = [] {
        SequenceTextDraw& d = CurrentSequenceText();
        Text_SetFont(d.font);
        GR_Draw_SetColour(d.colour);
        GR_Draw_SetAlpha(d.alpha);
        d.lines = TextLineList{};
    };
    draw.drawBox = [](float width, float height) { GR_Draw_WhiteBox(width + 1.0f, height + 1.0f); };
    DrawPass_Services().drawSequenceElement = DrawSequenceElement;
}

// Collects the empty Required fields of one table.
template <typename Table>
void Check(const char* tableName, const Table& table, std::vector<std::string>* missing)
{
    size_t listed = 0;
    table.ForEachHook([&](const HookField& field) {
        ++listed;
        if (field.use == HookUse::Required && !field.filled)
            missing->push_back(std::string(tableName) + "." + field.name);
    });
    // Every field is one function pointer: a table bigger than its list has a field the list forgot.
    if (listed * sizeof(void (*)()) != sizeof(Table))
        missing->push_back(std::string(tableName) + " (field list incomplete)");
}

// Every hook table of the program, once.
template <typename Visitor>
void ForEachTable(Visitor&& visit)
{
    visit("ScriptTableHooks", Function_ScriptHooks());
    visit("ExtensionTableHooks", Function_ExtensionHooks());
    visit("GCRootHooks", GC_RootHooks());
    visit("InstanceHooks", Members_InstanceHooks());
    visit("MethodCodeHooks", Members_MethodCodeHooks());
    visit("ObjectModelHooks", ObjectModel_Hooks());
    visit("VariableAccessHooks", VariableAccess_Hooks());
    visit("GraphicsServices", GR_Services());
    visit("TextureServices", GR_TextureServices());
    visit("SurfaceServices", Surface_Services());
    visit("TexturedQuadServices", TexturedQuad_Services());
    visit("GraphicBuiltinsHooks", GraphicBuiltins_Hooks());
    visit("LayerTilesetHooks", LayerTileset_Hooks());
    visit("LayerSequenceBuiltinHooks", LayerSequenceBuiltin_Hooks());
    visit("DrawPathServices", Draw_PathServices());
    visit("DrawDirectHooks", DrawDirect_Hooks());
    visit("SpriteDirectHooks", SpriteDirect_Hooks());
    visit("VertexDirectHooks", VertexDirect_Hooks());
    visit("GridDirectHooks", GridDirect_Hooks());
    visit("BufferDirectHooks", BufferDirect_Hooks());
    visit("MathDirectHooks", MathDirect_Hooks());
    visit("BufferDeviceHooks", Buffer_DeviceHooks());
    visit("DsTableHooks", DsTable_Hooks());
    visit("FileBuiltinsHooks", FileBuiltins_Hooks());
    visit("BufferAsyncHooks", BufferAsync_Hooks());
    visit("ErrorReportHooks", ErrorReport_Hooks());
    visit("AnimationSequenceServices", Animation_SequenceServices());
    visit("GameStepServices", GameStep_Services());
    visit("WindowInputHandlers", GameWindow_InputHandlers());
    visit("InstanceListServices", InstanceLists_Services());
    visit("FrameServices", MainLoop_Services());
    visit("StartupServices", Startup_Services());
    visit("GameDataServices", GameData_Services());
    visit("FileServicesHooks", FileServices_Hooks());
    visit("WindowRoomServices", WindowServices_Room());
    visit("CameraServices", World_Cameras());
    visit("RoomLayerServices", Room_LayerServices());
    visit("PhysicsServices", Physics_Services());
    visit("DrawPassServices", DrawPass_Services());
    visit("InputServices", Input_Services());
    visit("KeyboardCheckHooks", KeyboardCheck_Hooks());
    visit("RoomChangeServices", RoomChange_Services());
    visit("ExtensionServices", Extension_Services());
    visit("GameSaveHooks", GameSave_Hooks());
    visit("SpriteBodyHooks", SpriteBody_Hooks());
    visit("SpriteRuntimeHooks", SpriteRuntime_Hooks());
    visit("SkeletonWorldHooks", SkeletonWorld_Hooks());
    visit("DebugOverlayServices", DebugOverlay_Services());
    visit("RoomEffectServices", RoomEffect_Services());
    visit("AudioServices", Audio_Services());
    visit("LayerSequenceHooks", Layer_SequenceHooks());
    visit("SequenceUpdateStages", SequenceUpdate_Stages());
    visit("SequenceDrawServices", SequenceDraw_Services());
    visit("TrackEvaluationSteps", TrackEvaluation_Steps());
    visit("AsyncEventHooks", AsyncEvent_Hooks());
    visit("ParticleServices", Particle_Services());
    visit("RollbackFrameServices", RollbackFrame_Services());
    visit("DebugCommandHooks", DebugCommands_Hooks());
    visit("DebuggerHooks", Debugger_Hooks());
    visit("VMDebuggerHooks", VMExec_DebuggerHooks());
}

// The remote debugger's link: dormant unless a debug server was started, but every entry point is
// reached from its place.
void WireDebugger()
{
    MainLoop_Services().debuggerPoll = Debug_Poll;
    GameSave_Hooks().debuggerOutput = [](int32_t kind, const char* text) {
        Debug_QueueOutput(uint32_t(kind), "%s", text);
    };
    DebugOverlay_Services().debuggerPaused = Debug_IsPaused;
    ErrorReport_Hooks().debuggerTakesError = Debug_HoldOnError;
    DebugCommandHooks& commands = DebugCommands_Hooks();
    commands.gameRestart = Command_GameRestart;
    commands.windowToFront = Window_BringToFront;
    commands.processMessages = ProcessMessages;
    DebuggerHooks& lower = Debugger_Hooks();
    lower.consoleText = Debug_CaptureConsoleText;
    lower.queueOutput = Debug_QueueGameOutput;
    lower.connected = Debug_IsConnected;
    lower.startThread = Debug_StartThread;
    lower.stopThread = Debug_StopThread;
    // The interpreter's debugger loop: breakpoints and steps stop the game, so markers are written.
    VMDebuggerHooks& interpreter = VMExec_DebuggerHooks();
    interpreter.attached = Debug_InterpreterAttached;
    interpreter.service = Debug_InterpreterService;
    interpreter.stepStops = Debug_StepStops;
    interpreter.stop = Debug_StopAt;
    interpreter.rearm = Debug_ArmBreakpoints;
    interpreter.quiet = Debug_InterpreterQuiet;
    Debug_SetMarkerArming(true);
}

} // namespace

void Wiring_Install()
{
    // From empty tables, so a second call also clears what a test set beyond the wiring.
    ForEachTable([](const char*, auto& table) { table = {}; });
    WireCore();
    WireShell();
    WireGraphics();
    WireSkeletons();
    WireSequences();
    WireInput();
    WireSubsystems();
    WireDebugOverlay();
    WireEffects();
    WireParticles();
    WireRollback();
    WireDebugger();
    // Physics: a world for rooms that ask for one, instances' bodies, the motion stage's step.
    Physics_WireServices();
}

std::vector<std::string> Wiring_MissingRequired()
{
    std::vector<std::string> missing;
    ForEachTable([&](const char* name, const auto& table) { Check(name, table, &missing); });
    return missing;
}

void Wiring_ReportMissing()
{
    for (const std::string& field : Wiring_MissingRequired())
        g_ErrorConsole->Output("Hook left empty by the wiring: %s\n", field.c_str());
}

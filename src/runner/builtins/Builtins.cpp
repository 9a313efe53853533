#include "runner/builtins/Builtins.h"

#include <string>

#include "asset/LiveTileBuiltins.h"
#include "audio/AudioBuiltins.h"
#include "core/Console.h"
#include "core/FunctionTable.h"
#include "core/StructOps.h"
#include "draw/GraphicBuiltins.h"
#include "draw/Graphics3D.h"
#include "draw/ShaderAsset.h"
#include "gfx/VertexFormat.h"
#include "input/GamepadBuiltins.h"
#include "input/InputDialogBuiltins.h"
#include "input/KeyboardMouseBuiltins.h"
#include "input/MessageDialogBuiltins.h"
#include "input/ShowErrorBuiltin.h"
#include "layer/LayerBuiltins.h"
#include "lib/BufferBuiltins.h"
#include "lib/DsTable.h"
#include "lib/FileBuiltins.h"
#include "lib/Highscore.h"
#include "lib/MathBuiltins.h"
#include "net/NetworkBuiltins.h"
#include "rollback/RollbackBuiltins.h"
#include "runner/builtins/CollisionBuiltins.h"
#include "runner/builtins/GlobalVariables.h"
#include "runner/builtins/HighscoreBuiltins.h"
#include "runner/builtins/InstanceBuiltins.h"
#include "runner/builtins/InstanceVariables.h"
#include "runner/builtins/MiscBuiltins.h"
#include "runner/builtins/MotionBuiltins.h"
#include "runner/builtins/PlatformRegistration.h"
#include "runner/builtins/ResourceRegistration.h"
#include "runner/builtins/RoomBuiltins.h"
#include "runner/builtins/VertexBufferRegistration.h"
#include "runner/world/TimeSource.h"
#include "sim/ParticleBuiltins.h"
#include "sim/PhysicsBuiltins.h"

namespace {

bool s_registered = false;

// A group's routines in their order; empty where the group's subsystem is not built yet.
struct BuiltinGroup {
    const char* label;
    void (*routines[6])();
};

// Function ids are positions in the table and data files name built-ins by id, so this order is
// fixed. A group that arrives later takes its place here and moves the ids of the groups after
// it.
const BuiltinGroup kGroups[] = {
    // The high-score table is read from the save area, known once the game has its name.
    {"HighScore..", {Highscore_Load}},
    // The room and game rows, then the instance, collision and motion built-ins.
    {"Game..", {RegisterRoomFunctions, RegisterInstanceFunctions, RegisterCollisionFunctions, RegisterMotionFunctions}},
    {"Math..", {RegisterMathFunctions}},
    {"Graphic..", {Graphic_RegisterFunctions}},
    {"Action..", {}},
    {"File..", {RegisterFileFunctions}},
    // The asset built-ins, family by family.
    {"Resource..", {RegisterResourceFunctions}},
    // show_error stands between the message dialogs and the input dialogs, before the keyboard
    // built-ins.
    {"Interaction..",
     {RegisterMessageDialogFunctions, RegisterShowErrorFunction, RegisterHighscoreFunctions,
      RegisterInputDialogFunctions, RegisterInteractionFunctions}},
    {"3D..", {Graphics3D_RegisterFunctions}},
    {"Particle..", {RegisterParticleFunctions}},
    {"Misc..", {RegisterMiscFunctions}},
    {"Time..", {RegisterTimeSourceFunctions}},
    {"DS..", {RegisterDsFunctions}},
    {"Sound..", {RegisterAudioFunctions}},
    {"Physics..", {RegisterPhysicsFunctions}},
    {"Gamepad..", {RegisterGamepadFunctions}},
    {"Buffers..", {RegisterBufferFunctions, RegisterVertexBufferFunctions}},
    {"Networking..", {RegisterNetworkFunctions}},
    // The shader built-ins come before the vertex-format ones.
    {"Shaders..", {Shader_RegisterFunctions, VertexFormat_RegisterFunctions}},
    // The platform rows (virtual keys, system and device, the foreign platforms' stubs), the
    // live-tile stubs, then the layer built-ins, and the struct and exception operators last.
    {"Pelto..", {RegisterPeltoFunctions, RegisterLiveTileFunctions, RegisterLayerFunctions, RegisterStructFunctions}},
    {"Multiplayer..", {RegisterRollbackFunctions}},
};

} // namespace

void RegisterAllFunctions()
{
    if (s_registered) return;
    s_registered = true;
    // The built-in variables come before the functions, as early initialisation would register
    // them; their ids follow this order (instance variables first).
    InstanceVariables_Register();
    GlobalVariables_Register();
    RegisterRollbackVariables();
    for (const BuiltinGroup& group : kGroups) {
        g_RunnerLogConsole->Output("%s", group.label);
        for (void (*routine)() : group.routines)
            if (routine != nullptr) routine();
    }
    g_RunnerLogConsole->Output("Fini\n");
#ifdef RUNNER_TEST_BUILD
    // A name registered twice keeps only its first entry reachable by name; test builds say so.
    // One platform name is registered twice on purpose (games expect its second id too).
    for (const std::string& name : Function_CheckTables())
        if (name != "psn_account_id_for_pad")
            g_ErrorConsole->Output("Built-in function registered twice: %s\n", name.c_str());
#endif
}

void Builtins_Free()
{
    Code_Function_Free();
    s_registered = false;
}

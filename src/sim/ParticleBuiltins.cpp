/*
 * Connects the part_* and effect_* script names to the particle back ends. The table at the end
 * pairs each name with a small function, which converts its arguments by position through the
 * helpers at the top and passes them on in one call. Ids travel as plain integers, and whether
 * they exist is left to the back end. The two functions that take a layer differ: they resolve it
 * through LayerId first and go no further when that gives -1.
 */
#include "sim/ParticleBuiltins.h"

#include "core/ArgumentGetters.h"
#include "core/Console.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "draw/SimpleEffects.h"
#include "layer/Layer.h"
#include "layer/LayerBuiltins.h"
#include "runner/world/Room.h"
#include "sim/ParticleDraw.h"
#include "sim/ParticleEmitter.h"
#include "sim/ParticleStep.h"
#include "sim/ParticleSystem.h"
#include "sim/ParticleType.h"

namespace {

// The index counts from 0. C++ does not fix the order in which the arguments of one call are
// evaluated, so no conversion in the calls below may depend on another having run.
int32_t Int(const RValue* args, int i)
{
    return PTGetInt32(args, i);
}

float Real(const RValue* args, int i)
{
    return PTGetFloat(args, i);
}

uint8_t Bool(const RValue* args, int i)
{
    // Gives exactly 1 or 0, the form in which the persistent flag of a layer's system is passed
    // on.
    return PTGetBool(args, i) ? 1 : 0;
}

uint32_t Colour(const RValue* args, int i)
{
    // The value is read as signed and then reinterpreted, so -1 becomes 0xFFFFFFFF. DrawShape
    // keeps only the low 24 bits of a colour and takes the opacity from the particle's alpha.
    return uint32_t(PTGetInt32(args, i));
}

void Flag(RValue* result, bool value)
{
    // Scripts get truth values as the reals 1 and 0.
    RValue_MakeReal(result, value ? 1.0 : 0.0);
}

// The room the layer built-ins act on, as a message names it: layer_set_target_room may have
// pointed them at another than the one running.
const char* RoomWord(const CRoom* room)
{
    return room == Run_Room ? "current" : "target";
}

// The layer argument in the room the layer built-ins act on: its id, or -1 when it has none. A
// missing layer is said here, naming it: the system it would have held is never made, and every
// later call on the -1 only reports that the system does not exist.
int32_t LayerId(const char* function, const RValue* args, int i)
{
    // The room can be null. The layer then stays null as well, and the messages below use the
    // wording without a room, so RoomWord is reached only with a real one.
    CRoom* room = Layer_GetTargetRoom();
    const CLayer* layer = room != nullptr ? Layer_FindLayerArgument(room, args, i) : nullptr;
    if (layer != nullptr) return layer->id;
    // The argument is read again only for the message, in the kind it came in: a name is never
    // converted to a number, nor a number to a name.
    const bool named = args[i].Kind() == VALUE_STRING;
    const char* name = named ? PTGetString(args, i) : nullptr;
    const int32_t id = named ? 0 : PTGetInt32(args, i);
    if (room == nullptr && named)
        g_DebugConsole->Output("%s :: there is no room to find the layer \"%s\" in\n", function, name);
    else if (room == nullptr)
        g_DebugConsole->Output("%s :: there is no room to find the layer %d in\n", function, id);
    else if (named)
        g_DebugConsole->Output("%s :: layer \"%s\" does not exist in the %s room\n", function, name, RoomWord(room));
    else
        g_DebugConsole->Output("%s :: layer %d does not exist in the %s room\n", function, id, RoomWord(room));
    // Callers must test for this value before they use it, since -1 passed to
    // ParticleSystem_Create means a system on no layer.
    return -1;
}

// Types.

TWL_BUILTIN(F_PartTypeCreate)
{
    // TWL_BUILTIN supplies the names the bodies use: result, args and argc.
    RValue_MakeReal(result, ParticleType_Create());
}

TWL_BUILTIN(F_PartTypeDestroy)
{
    // Nothing is written to result here, nor in the other built-ins that only act, so it stays as
    // the caller set it. Particles may outlive their type: ParticleSystem_Draw passes over one
    // whose type is not found.
    ParticleType_Destroy(Int(args, 0));
}

TWL_BUILTIN(F_PartTypeExists)
{
    Flag(result, ParticleType_Exists(Int(args, 0)));
}

TWL_BUILTIN(F_PartTypeClear)
{
    ParticleType_Clear(Int(args, 0));
}

TWL_BUILTIN(F_PartTypeShape)
{
    // The number counts in the order of the shape names in ParticleDraw.cpp. A type whose sprite
    // exists is drawn with the sprite, whatever its shape.
    ParticleType_SetShape(Int(args, 0), Int(args, 1));
}

TWL_BUILTIN(F_PartTypeSprite)
{
    ParticleType_SetSprite(Int(args, 0), Int(args, 1), Bool(args, 2), Bool(args, 3), Bool(args, 4));
}

TWL_BUILTIN(F_PartTypeSize)
{
    // Sizes are factors and not pixels, hence reals: a shape at size 1 and scale 1 is drawn 64
    // pixels wide.
    ParticleType_SetSize(Int(args, 0), Real(args, 1), Real(args, 2), Real(args, 3), Real(args, 4));
}

TWL_BUILTIN(F_PartTypeScale)
{
    // Scale and size are multiplied when drawn: size 2 with x scale 0.5 and y scale 1 gives
    // factors of 1 and 2.
    ParticleType_SetScale(Int(args, 0), Real(args, 1), Real(args, 2));
}

TWL_BUILTIN(F_PartTypeLife)
{
    // Read as whole numbers, unlike sizes and speeds. A particle with a lifetime below 1 is not
    // drawn, and SpriteFrame divides by the lifetime.
    ParticleType_SetLife(Int(args, 0), Int(args, 1), Int(args, 2));
}

TWL_BUILTIN(F_PartTypeStep)
{
    ParticleType_SetStep(Int(args, 0), Int(args, 1), Int(args, 2));
}

TWL_BUILTIN(F_PartTypeDeath)
{
    ParticleType_SetDeath(Int(args, 0), Int(args, 1), Int(args, 2));
}

TWL_BUILTIN(F_PartTypeSpeed)
{
    ParticleType_SetSpeed(Int(args, 0), Real(args, 1), Real(args, 2), Real(args, 3), Real(args, 4));
}

TWL_BUILTIN(F_PartTypeDirection)
{
    ParticleType_SetDirection(Int(args, 0), Real(args, 1), Real(args, 2), Real(args, 3), Real(args, 4));
}

TWL_BUILTIN(F_PartTypeOrientation)
{
    // Angles are in degrees; the drawing code converts them to radians where it needs them.
    ParticleType_SetOrientation(Int(args, 0), Real(args, 1), Real(args, 2), Real(args, 3), Real(args, 4),
                                Bool(args, 5));
}

TWL_BUILTIN(F_PartTypeGravity)
{
    ParticleType_SetGravity(Int(args, 0), Real(args, 1), Real(args, 2));
}

TWL_BUILTIN(F_PartTypeColourMix)
{
    ParticleType_SetColourMix(Int(args, 0), Colour(args, 1), Colour(args, 2));
}

TWL_BUILTIN(F_PartTypeColourRGB)
{
    // Six separate component numbers and not packed colours, so they are read with Int and not
    // with Colour.
    ParticleType_SetColourRGB(Int(args, 0), Int(args, 1), Int(args, 2), Int(args, 3), Int(args, 4), Int(args, 5),
                              Int(args, 6));
}

TWL_BUILTIN(F_PartTypeColourHSV)
{
    ParticleType_SetColourHSV(Int(args, 0), Int(args, 1), Int(args, 2), Int(args, 3), Int(args, 4), Int(args, 5),
                              Int(args, 6));
}

TWL_BUILTIN(F_PartTypeColour1)
{
    ParticleType_SetColour1(Int(args, 0), Colour(args, 1));
}

TWL_BUILTIN(F_PartTypeColour2)
{
    ParticleType_SetColour2(Int(args, 0), Colour(args, 1), Colour(args, 2));
}

TWL_BUILTIN(F_PartTypeColour3)
{
    ParticleType_SetColour3(Int(args, 0), Colour(args, 1), Colour(args, 2), Colour(args, 3));
}

TWL_BUILTIN(F_PartTypeAlpha1)
{
    // Alpha runs from 0 to 1. AlphaByte clamps what lies outside that range when a built-in shape
    // is drawn.
    ParticleType_SetAlpha1(Int(args, 0), Real(args, 1));
}

TWL_BUILTIN(F_PartTypeAlpha2)
{
    ParticleType_SetAlpha2(Int(args, 0), Real(args, 1), Real(args, 2));
}

TWL_BUILTIN(F_PartTypeAlpha3)
{
    ParticleType_SetAlpha3(Int(args, 0), Real(args, 1), Real(args, 2), Real(args, 3));
}

TWL_BUILTIN(F_PartTypeBlend)
{
    ParticleType_SetBlend(Int(args, 0), Bool(args, 1));
}

// Systems.

TWL_BUILTIN(F_PartSystemCreate)
{
    // The -1 stands for no layer. The 1 is in the place of the persistent flag, so a system made
    // this way is persistent, while one made on a layer is so only when the script asks for it.
    RValue_MakeReal(result, ParticleSystem_Create(-1, 1));
}

TWL_BUILTIN(F_PartSystemDestroy)
{
    ParticleSystem_Destroy(Int(args, 0));
}

TWL_BUILTIN(F_PartSystemExists)
{
    Flag(result, ParticleSystem_Exists(Int(args, 0)));
}

TWL_BUILTIN(F_PartSystemClear)
{
    ParticleSystem_Clear(Int(args, 0), 1);
}

TWL_BUILTIN(F_PartSystemDrawOrder)
{
    // DrawOrdered reads the order as a single flag: from the first particle to the last when set,
    // from the last to the first otherwise.
    ParticleSystem_SetDrawOrder(Int(args, 0), Bool(args, 1));
}

TWL_BUILTIN(F_PartSystemDepth)
{
    // A fraction in the depth counts: ParticleSystem_DrawAtDepth treats two depths as equal only
    // when they differ by less than 0.01.
    ParticleSystem_SetDepth(Int(args, 0), Real(args, 1));
}

TWL_BUILTIN(F_PartSystemPosition)
{
    // The position is added to that of each particle when it is drawn, so moving a system also
    // shifts the particles already in it.
    ParticleSystem_SetPosition(Int(args, 0), Real(args, 1), Real(args, 2));
}

TWL_BUILTIN(F_PartSystemAutomaticUpdate)
{
    ParticleSystem_SetAutomaticUpdate(Int(args, 0), Bool(args, 1));
}

TWL_BUILTIN(F_PartSystemAutomaticDraw)
{
    // With the flag off, the automatic drawing and both depth queries pass over the system, and
    // part_system_drawit is the call that still shows it.
    ParticleSystem_SetAutomaticDraw(Int(args, 0), Bool(args, 1));
}

TWL_BUILTIN(F_PartSystemUpdate)
{
    ParticleSystem_Update(Int(args, 0));
}

TWL_BUILTIN(F_PartSystemDrawIt)
{
    // The automatic-draw flag is not looked at here, so a system that has it on is also drawn by
    // the automatic pass.
    ParticleSystem_DrawIt(Int(args, 0));
}

TWL_BUILTIN(F_PartSystemCreateLayer)
{
    // Set first, so that the early return for a missing layer already leaves -1 for the script.
    RValue_MakeReal(result, -1.0);
    const int32_t layer = LayerId("part_system_create_layer", args, 0);
    // Without this return the -1 would go on and make a system on no layer, as part_system_create
    // does.
    if (layer == -1) return;
    // The second argument is read only when it was passed; otherwise the system is not persistent.
    const uint8_t persistent = argc == 2 ? Bool(args, 1) : 0;
    RValue_MakeReal(result, ParticleSystem_Create(layer, persistent));
}

TWL_BUILTIN(F_PartSystemGetLayer)
{
    RValue_MakeReal(result, ParticleSystem_GetLayer(Int(args, 0)));
}

TWL_BUILTIN(F_PartSystemLayer)
{
    // The script gets -1 whether or not the system was moved; only the console message from
    // LayerId tells a missing layer apart.
    RValue_MakeReal(result, -1.0);
    const int32_t system = Int(args, 0);
    const int32_t layer = LayerId("part_system_layer", args, 1);
    if (layer != -1) ParticleSystem_SetLayer(system, layer);
}

// Particles.

TWL_BUILTIN(F_PartParticlesCreate)
{
    ParticleSystem_CreateParticles(Int(args, 0), Real(args, 1), Real(args, 2), Int(args, 3), Int(args, 4));
}

TWL_BUILTIN(F_PartParticlesCreateColour)
{
    // The colour sits at argument 4, which pushes the last number to 5, compared with
    // part_particles_create.
    ParticleSystem_CreateParticlesColour(Int(args, 0), Real(args, 1), Real(args, 2), Int(args, 3), Colour(args, 4),
                                         Int(args, 5));
}

TWL_BUILTIN(F_PartParticlesClear)
{
    ParticleSystem_ClearParticles(Int(args, 0));
}

TWL_BUILTIN(F_PartParticlesCount)
{
    RValue_MakeReal(result, ParticleSystem_ParticleCount(Int(args, 0)));
}

// Emitters.

TWL_BUILTIN(F_PartEmitterCreate)
{
    // An emitter is made inside a system, so the calls on a single emitter take the system id
    // first and the emitter id second.
    RValue_MakeReal(result, ParticleEmitter_Create(Int(args, 0)));
}

TWL_BUILTIN(F_PartEmitterDestroy)
{
    ParticleEmitter_Destroy(Int(args, 0), Int(args, 1));
}

TWL_BUILTIN(F_PartEmitterDestroyAll)
{
    ParticleEmitter_DestroyAll(Int(args, 0));
}

TWL_BUILTIN(F_PartEmitterExists)
{
    Flag(result, ParticleEmitter_Exists(Int(args, 0), Int(args, 1)));
}

TWL_BUILTIN(F_PartEmitterClear)
{
    ParticleEmitter_Clear(Int(args, 0), Int(args, 1));
}

TWL_BUILTIN(F_PartEmitterRegion)
{
    ParticleEmitter_SetRegion(Int(args, 0), Int(args, 1), Real(args, 2), Real(args, 3), Real(args, 4), Real(args, 5),
                              Int(args, 6), Int(args, 7));
}

TWL_BUILTIN(F_PartEmitterBurst)
{
    ParticleEmitter_Burst(Int(args, 0), Int(args, 1), Int(args, 2), Int(args, 3));
}

TWL_BUILTIN(F_PartEmitterStream)
{
    ParticleEmitter_SetStream(Int(args, 0), Int(args, 1), Int(args, 2), Int(args, 3));
}

// The simple effects: flag 0 is the system above the instances, 1 the one below.

void Effect(const RValue* args, int32_t aboveFlag)
{
    Effect_Create(aboveFlag, Int(args, 0), Real(args, 1), Real(args, 2), Int(args, 3), Colour(args, 4));
}

TWL_BUILTIN(F_EffectCreateBelow)
{
    // The parameter is called aboveFlag, yet 1 selects the system below the instances.
    Effect(args, 1);
}

TWL_BUILTIN(F_EffectCreateAbove)
{
    Effect(args, 0);
}

TWL_BUILTIN(F_EffectClear)
{
    Effect_Clear();
}

// A row holds the script name, its function, the number of arguments and a 1 that is the same in
// all rows. The number has to cover the highest index the function reads: F_PartEmitterRegion
// reads up to index 7, so its row says 8. A changed function needs its row changed too, and where
// there are two spellings, both rows.
const BuiltinFunctionRow kParticleFunctions[] = {
    {"part_type_create", F_PartTypeCreate, 0, 1},
    {"part_type_destroy", F_PartTypeDestroy, 1, 1},
    {"part_type_exists", F_PartTypeExists, 1, 1},
    {"part_type_clear", F_PartTypeClear, 1, 1},
    {"part_type_shape", F_PartTypeShape, 2, 1},
    {"part_type_sprite", F_PartTypeSprite, 5, 1},
    {"part_type_size", F_PartTypeSize, 5, 1},
    {"part_type_scale", F_PartTypeScale, 3, 1},
    {"part_type_life", F_PartTypeLife, 3, 1},
    {"part_type_step", F_PartTypeStep, 3, 1},
    {"part_type_death", F_PartTypeDeath, 3, 1},
    {"part_type_speed", F_PartTypeSpeed, 5, 1},
    {"part_type_direction", F_PartTypeDirection, 5, 1},
    {"part_type_orientation", F_PartTypeOrientation, 6, 1},
    {"part_type_gravity", F_PartTypeGravity, 3, 1},
    {"part_type_color_mix", F_PartTypeColourMix, 3, 1},
    {"part_type_color_rgb", F_PartTypeColourRGB, 7, 1},
    {"part_type_color_hsv", F_PartTypeColourHSV, 7, 1},
    {"part_type_color1", F_PartTypeColour1, 2, 1},
    {"part_type_color2", F_PartTypeColour2, 3, 1},
    {"part_type_color3", F_PartTypeColour3, 4, 1},
    {"part_type_colour_mix", F_PartTypeColourMix, 3, 1},
    {"part_type_colour_rgb", F_PartTypeColourRGB, 7, 1},
    {"part_type_colour_hsv", F_PartTypeColourHSV, 7, 1},
    {"part_type_colour1", F_PartTypeColour1, 2, 1},
    {"part_type_colour2", F_PartTypeColour2, 3, 1},
    {"part_type_colour3", F_PartTypeColour3, 4, 1},
    {"part_type_alpha1", F_PartTypeAlpha1, 2, 1},
    {"part_type_alpha2", F_PartTypeAlpha2, 3, 1},
    {"part_type_alpha3", F_PartTypeAlpha3, 4, 1},
    {"part_type_blend", F_PartTypeBlend, 2, 1},
    {"part_system_create", F_PartSystemCreate, 0, 1},
    {"part_system_destroy", F_PartSystemDestroy, 1, 1},
    {"part_system_exists", F_PartSystemExists, 1, 1},
    {"part_system_clear", F_PartSystemClear, 1, 1},
    {"part_system_draw_order", F_PartSystemDrawOrder, 2, 1},
    {"part_system_depth", F_PartSystemDepth, 2, 1},
    {"part_system_position", F_PartSystemPosition, 3, 1},
    {"part_system_automatic_update", F_PartSystemAutomaticUpdate, 2, 1},
    {"part_system_automatic_draw", F_PartSystemAutomaticDraw, 2, 1},
    {"part_system_update", F_PartSystemUpdate, 1, 1},
    {"part_system_drawit", F_PartSystemDrawIt, 1, 1},
    {"part_system_create_layer", F_PartSystemCreateLayer, 2, 1},
    {"part_system_get_layer", F_PartSystemGetLayer, 1, 1},
    {"part_system_layer", F_PartSystemLayer, 2, 1},
    {"part_particles_create", F_PartParticlesCreate, 5, 1},
    {"part_particles_create_color", F_PartParticlesCreateColour, 6, 1},
    {"part_particles_create_colour", F_PartParticlesCreateColour, 6, 1},
    {"part_particles_clear", F_PartParticlesClear, 1, 1},
    {"part_particles_count", F_PartParticlesCount, 1, 1},
    {"part_emitter_create", F_PartEmitterCreate, 1, 1},
    {"part_emitter_destroy", F_PartEmitterDestroy, 2, 1},
    {"part_emitter_destroy_all", F_PartEmitterDestroyAll, 1, 1},
    {"part_emitter_exists", F_PartEmitterExists, 2, 1},
    {"part_emitter_clear", F_PartEmitterClear, 2, 1},
    {"part_emitter_region", F_PartEmitterRegion, 8, 1},
    {"part_emitter_burst", F_PartEmitterBurst, 4, 1},
    {"part_emitter_stream", F_PartEmitterStream, 4, 1},
    {"effect_create_below", F_EffectCreateBelow, 5, 1},
    {"effect_create_above", F_EffectCreateAbove, 5, 1},
    {"effect_clear", F_EffectClear, 0, 1},
};

} // namespace

void RegisterParticleFunctions()
{
    // The table has no closing row and no count is passed, so a new row needs nothing changed
    // here.
    Function_AddTable(kParticleFunctions);
}

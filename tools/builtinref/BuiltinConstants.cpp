// The kit's constants (script/Constants.h) against the runner's own enumerations: a value that
// no longer says what the runner's code takes fails the reference tool's build.

#include "script/Constants.h"

#include "asset/AssetKind.h"
#include "core/IBuffer.h"
#include "gfx/VertexBatch.h"
#include "layer/Layer.h"
#include "lib/DsTable.h"
#include "net/NetworkTable.h"
#include "net/Socket.h"
#include "platform/GpuTypes.h"
#include "runner/world/Event.h"
#include "runner/world/PathQuery.h"

namespace {

// Taking both sides as double lets constants and plain enumerators of different integer types meet
// in one comparison. Exact equality is right here, because a double holds every 32-bit integer
// without rounding. It is constexpr so that the assertions below can call it while compiling.
constexpr bool Is(double constant, double value)
{
    return constant == value;
}

// Pairs are listed by hand, so a constant added to the kit is not checked until it gets a pair
// here. A single false pair fails the whole assertion.
static_assert(Is(twl::ev_create, EVENT_CREATE) && Is(twl::ev_destroy, EVENT_DESTROY) &&
              Is(twl::ev_alarm, EVENT_ALARM) && Is(twl::ev_step, EVENT_STEP) &&
              Is(twl::ev_collision, EVENT_COLLISION) && Is(twl::ev_keyboard, EVENT_KEYBOARD) &&
              Is(twl::ev_mouse, EVENT_MOUSE) && Is(twl::ev_other, EVENT_OTHER) && Is(twl::ev_draw, EVENT_DRAW) &&
              Is(twl::ev_keypress, EVENT_KEYPRESS) && Is(twl::ev_keyrelease, EVENT_KEYRELEASE) &&
              Is(twl::ev_cleanup, EVENT_CLEANUP) && Is(twl::ev_gesture, EVENT_GESTURE) &&
              Is(twl::ev_pre_create, EVENT_PRECREATE));

// The pairs go by meaning where the names differ: asset_unknown stands against ASSET_NONE,
// asset_tiles against ASSET_TILESET and asset_animationcurve against ASSET_ANIMCURVE.
static_assert(Is(twl::asset_unknown, ASSET_NONE) && Is(twl::asset_object, ASSET_OBJECT) &&
              Is(twl::asset_sprite, ASSET_SPRITE) && Is(twl::asset_sound, ASSET_SOUND) &&
              Is(twl::asset_room, ASSET_ROOM) && Is(twl::asset_path, ASSET_PATH) &&
              Is(twl::asset_script, ASSET_SCRIPT) && Is(twl::asset_font, ASSET_FONT) &&
              Is(twl::asset_timeline, ASSET_TIMELINE) && Is(twl::asset_tiles, ASSET_TILESET) &&
              Is(twl::asset_shader, ASSET_SHADER) && Is(twl::asset_sequence, ASSET_SEQUENCE) &&
              Is(twl::asset_animationcurve, ASSET_ANIMCURVE));

// The first five pairs are kinds of buffer and the others are types of the values in one. The
// assertion compares each constant with its own counterpart only, so it does not show that numbers
// differ between the two groups.
static_assert(Is(twl::buffer_fixed, BUFFER_FIXED) && Is(twl::buffer_grow, BUFFER_GROW) &&
              Is(twl::buffer_wrap, BUFFER_WRAP) && Is(twl::buffer_fast, BUFFER_FAST) &&
              Is(twl::buffer_vbuffer, BUFFER_VBUFFER) && Is(twl::buffer_u8, BUFFER_U8) &&
              Is(twl::buffer_s8, BUFFER_S8) && Is(twl::buffer_u16, BUFFER_U16) && Is(twl::buffer_s16, BUFFER_S16) &&
              Is(twl::buffer_u32, BUFFER_U32) && Is(twl::buffer_s32, BUFFER_S32) && Is(twl::buffer_f16, BUFFER_F16) &&
              Is(twl::buffer_f32, BUFFER_F32) && Is(twl::buffer_f64, BUFFER_F64) && Is(twl::buffer_bool, BUFFER_BOOL) &&
              Is(twl::buffer_string, BUFFER_STRING) && Is(twl::buffer_u64, BUFFER_U64) &&
              Is(twl::buffer_text, BUFFER_TEXT));

// layerelementtype_particlesystem is paired with kLayerElementParticles; the other names agree
// apart from their prefix.
static_assert(Is(twl::layerelementtype_background, kLayerElementBackground) &&
              Is(twl::layerelementtype_instance, kLayerElementInstance) &&
              Is(twl::layerelementtype_oldtilemap, kLayerElementOldTilemap) &&
              Is(twl::layerelementtype_sprite, kLayerElementSprite) &&
              Is(twl::layerelementtype_tilemap, kLayerElementTilemap) &&
              Is(twl::layerelementtype_particlesystem, kLayerElementParticles) &&
              Is(twl::layerelementtype_tile, kLayerElementTile) &&
              Is(twl::layerelementtype_sequence, kLayerElementSequence));

// The script side calls these path actions and the runner calls them path ends, but the numbers
// must be the same for stop, restart, continue and reverse.
static_assert(Is(twl::path_action_stop, PATH_END_STOP) && Is(twl::path_action_restart, PATH_END_RESTART) &&
              Is(twl::path_action_continue, PATH_END_CONTINUE) && Is(twl::path_action_reverse, PATH_END_REVERSE));

// Six container kinds, compared by number, so reordering the runner's DS_KIND values without
// changing the kit's constants stops the build here.
static_assert(Is(twl::ds_type_map, DS_KIND_MAP) && Is(twl::ds_type_list, DS_KIND_LIST) &&
              Is(twl::ds_type_stack, DS_KIND_STACK) && Is(twl::ds_type_queue, DS_KIND_QUEUE) &&
              Is(twl::ds_type_grid, DS_KIND_GRID) && Is(twl::ds_type_priority, DS_KIND_PRIORITY));

// Two separate sets share this assertion: the socket types, and after them the network_type
// values, which are compared with the kNetwork constants.
static_assert(Is(twl::network_socket_tcp, eSocketType_tcp) && Is(twl::network_socket_udp, eSocketType_udp) &&
              Is(twl::network_socket_bluetooth, eSocketType_bluetooth) && Is(twl::network_socket_ws, eSocketType_ws) &&
              Is(twl::network_socket_wss, eSocketType_wss) && Is(twl::network_type_connect, kNetworkConnect) &&
              Is(twl::network_type_disconnect, kNetworkDisconnect) && Is(twl::network_type_data, kNetworkData) &&
              Is(twl::network_type_non_blocking_connect, kNetworkNonBlockingConnect));

// Gives a blend factor's number in the type that Is compares. The conversion is written out, so it
// works even if the enumeration does not convert to a number by itself.
constexpr double Factor(GpuBlend blend)
{
    return double(uint32_t(blend));
}

// Each factor goes through Factor before the comparison, unlike the enumerators of the other
// families. The kit spells colour where GpuBlend spells Color, and inv_ matches Inv, so a new pair
// has to be matched by meaning.
static_assert(Is(twl::bm_zero, Factor(GpuBlend::Zero)) && Is(twl::bm_one, Factor(GpuBlend::One)) &&
              Is(twl::bm_src_colour, Factor(GpuBlend::SrcColor)) &&
              Is(twl::bm_inv_src_colour, Factor(GpuBlend::InvSrcColor)) &&
              Is(twl::bm_src_alpha, Factor(GpuBlend::SrcAlpha)) &&
              Is(twl::bm_inv_src_alpha, Factor(GpuBlend::InvSrcAlpha)) &&
              Is(twl::bm_dest_alpha, Factor(GpuBlend::DestAlpha)) &&
              Is(twl::bm_inv_dest_alpha, Factor(GpuBlend::InvDestAlpha)) &&
              Is(twl::bm_dest_colour, Factor(GpuBlend::DestColor)) &&
              Is(twl::bm_inv_dest_colour, Factor(GpuBlend::InvDestColor)) &&
              Is(twl::bm_src_alpha_sat, Factor(GpuBlend::SrcAlphaSat)));

// Covers points, two line forms and three triangle forms. Lists and strips are easy to swap, and a
// swapped value would still compile without this check.
static_assert(Is(twl::pr_pointlist, ePrimPointList) && Is(twl::pr_linelist, ePrimLineList) &&
              Is(twl::pr_linestrip, ePrimLineStrip) && Is(twl::pr_trianglelist, ePrimTriangleList) &&
              Is(twl::pr_trianglestrip, ePrimTriangleStrip) && Is(twl::pr_trianglefan, ePrimTriangleFan));

} // namespace

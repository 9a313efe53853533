/*
 * Implements the tile_* built-ins as bit arithmetic on one 32-bit tile word, with no tilemap
 * looked up. Each first stores -1 as its result and then checks the argument count, so a wrong
 * count leaves that -1 behind. The flag built-ins share two templates picked by bit, and the table
 * at the end ties the functions to their script names.
 */
#include "layer/TileWords.h"

#include "core/ArgumentGetters.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"

// A word comes in and goes out as a signed 32-bit number, so bit 31 reads back negative.

namespace {

// A flag counts as set only above one half.
constexpr float kFlagThreshold = 0.5f;

bool CountIs(int argc, int expected, const char* countMessage)
{
    if (argc == expected) return true;
    Error_RaiseMessage(countMessage);
    return false;
}

// A negative argument keeps its bit pattern in the conversion: -1 becomes 0xFFFFFFFF.
uint32_t Word(const RValue* args)
{
    return uint32_t(PTGetInt32(args, 0));
}

// The cast to int32_t comes before the one to double, so 0x80000001 goes out as -2147483647.
void Result(RValue* result, uint32_t word)
{
    RValue_MakeReal(result, double(int32_t(word)));
}

// The getters name themselves with the tilemap prefix in their count message.
template <uint32_t bit>
void GetBit(RValue* result, int argc, const RValue* args, const char* countMessage)
{
    RValue_MakeReal(result, -1.0);
    if (CountIs(argc, 1, countMessage)) RValue_MakeReal(result, (Word(args) & bit) != 0 ? 1.0 : 0.0);
}

template <uint32_t bit>
void SetBit(RValue* result, int argc, const RValue* args, const char* countMessage)
{
    RValue_MakeReal(result, -1.0);
    // The comparison is strict: a second argument of 0.5 clears the bit, 0.6 sets it.
    if (CountIs(argc, 2, countMessage))
        Result(result, TileWord_SetFlag(Word(args), bit, PTGetFloat(args, 1) > kFlagThreshold));
}

TWL_BUILTIN(F_TileSetEmpty)
{
    RValue_MakeReal(result, -1.0);
    // Clears the index and keeps the flags: 0x10000005 becomes 0x10000000.
    if (CountIs(argc, 1, "tile_set_empty() - wrong number of arguments")) Result(result, Word(args) & ~kTileIndexBits);
}

TWL_BUILTIN(F_TileSetIndex)
{
    RValue_MakeReal(result, -1.0);
    // An index of 0x10000003 also sets the mirror bit, and -1 fills the whole word, which reads
    // back as -1, the same number a wrong count leaves.
    if (CountIs(argc, 2, "tile_set_index() - wrong number of arguments"))
        Result(result, TileWord_SetIndex(Word(args), uint32_t(PTGetInt32(args, 1))));
}

TWL_BUILTIN(F_TileSetFlip)
{
    SetBit<kTileFlipBit>(result, argc, args, "tile_set_flip() - wrong number of arguments");
}
TWL_BUILTIN(F_TileSetMirror)
{
    SetBit<kTileMirrorBit>(result, argc, args, "tile_set_mirror() - wrong number of arguments");
}
TWL_BUILTIN(F_TileSetRotate)
{
    SetBit<kTileRotateBit>(result, argc, args, "tile_set_rotate() - wrong number of arguments");
}

TWL_BUILTIN(F_TileGetEmpty)
{
    RValue_MakeReal(result, -1.0);
    // The index alone decides, so 0x10000000, a mirrored word with index 0, still counts as empty.
    if (CountIs(argc, 1, "tilemap_tile_get_empty() - wrong number of arguments"))
        RValue_MakeReal(result, TileWord_Index(Word(args)) == 0 ? 1.0 : 0.0);
}

TWL_BUILTIN(F_TileGetIndex)
{
    RValue_MakeReal(result, -1.0);
    if (CountIs(argc, 1, "tilemap_tile_get_index() - wrong number of arguments"))
        RValue_MakeReal(result, TileWord_Index(Word(args)));
}

TWL_BUILTIN(F_TileGetFlip)
{
    GetBit<kTileFlipBit>(result, argc, args, "tilemap_tile_get_flip() - wrong number of arguments");
}
TWL_BUILTIN(F_TileGetMirror)
{
    GetBit<kTileMirrorBit>(result, argc, args, "tilemap_tile_get_mirror() - wrong number of arguments");
}
TWL_BUILTIN(F_TileGetRotate)
{
    GetBit<kTileRotateBit>(result, argc, args, "tilemap_tile_get_rotate() - wrong number of arguments");
}

const BuiltinFunctionRow kTileWordFunctions[] = {
    {"tile_set_empty", F_TileSetEmpty, 1, 1},   {"tile_set_index", F_TileSetIndex, 2, 1},
    {"tile_set_flip", F_TileSetFlip, 2, 1},     {"tile_set_mirror", F_TileSetMirror, 2, 1},
    {"tile_set_rotate", F_TileSetRotate, 2, 1}, {"tile_get_empty", F_TileGetEmpty, 1, 1},
    {"tile_get_index", F_TileGetIndex, 1, 1},   {"tile_get_flip", F_TileGetFlip, 1, 1},
    {"tile_get_mirror", F_TileGetMirror, 1, 1}, {"tile_get_rotate", F_TileGetRotate, 1, 1},
};

} // namespace

void RegisterTileWordFunctions()
{
    Function_AddTable(kTileWordFunctions);
}

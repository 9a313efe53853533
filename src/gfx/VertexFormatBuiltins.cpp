// vertex_format_* built-ins: scripts build a format element by element and get its id.
#include "gfx/VertexFormat.h"

#include "core/ArgumentGetters.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"

namespace {

// Returns -1 to the script because no id exists yet; vertex_format_end hands it out.
TWL_BUILTIN(F_VertexFormatBegin)
{
    if (argc != 0) {
        PTError("vertex_format_begin(): Illegal argument count");
        return;
    }
    VertexFormat_Begin("vertex_format_begin");
    RValue_MakeReal(result, -1.0);
}

TWL_BUILTIN(F_VertexFormatEnd)
{
    // VertexFormat_End takes an open format for granted, so the check has to be made here.
    if (!VertexFormat_IsBuilding()) {
        PTError("vertex_format_end(): Can't end format, you haven't started one yet.");
        return;
    }
    RValue_MakeReal(result, double(VertexFormat_End()));
}

TWL_BUILTIN(F_VertexFormatDelete)
{
    VertexFormat_Delete(uint32_t(PTGetInt64(args, 0)));
}

// Like the other fixed adders, this makes no checks itself: VertexFormat_Add refuses a closed or
// full format and puts the name passed here at the front of the message.
TWL_BUILTIN(F_VertexFormatAddPosition)
{
    VertexFormat_Add("vertex_format_add_position", eVET_Float2, eVU_Position);
}

TWL_BUILTIN(F_VertexFormatAddPosition3D)
{
    VertexFormat_Add("vertex_format_add_position_3d", eVET_Float3, eVU_Position);
}

TWL_BUILTIN(F_VertexFormatAddColour)
{
    VertexFormat_Add("vertex_format_add_colour", eVET_Colour, eVU_Colour);
}

TWL_BUILTIN(F_VertexFormatAddNormal)
{
    VertexFormat_Add("vertex_format_add_normal", eVET_Float3, eVU_Normal);
}

TWL_BUILTIN(F_VertexFormatAddTexcoord)
{
    VertexFormat_Add("vertex_format_add_textcoord", eVET_Float2, eVU_TexCoord);
}

// The custom adder refuses a closed or full format as the fixed adders do, under its own name.
TWL_BUILTIN(F_VertexFormatAddCustom)
{
    int32_t type = PTGetInt32(args, 0);
    int32_t usage = PTGetInt32(args, 1);
    // Compared while still signed, so -1 is refused before the cast to unsigned. The arguments are
    // also checked before the builder's state, so an illegal type is reported even when no format
    // is open.
    if (type < int32_t(eVET_Float1) || type > int32_t(eVET_UByte4)) {
        PTError("vertex_format_add_custom(): illegal types");
        return;
    }
    if (usage < int32_t(eVU_Position) || usage > int32_t(eVU_Sample)) {
        PTError("vertex_format_add_custom(): illegal usage");
        return;
    }
    // Blend weights and indices reach the shader as texture coordinates.
    if (usage == int32_t(eVU_BlendWeight) || usage == int32_t(eVU_BlendIndices)) usage = int32_t(eVU_TexCoord);
    // With usage 5 or 6 turned into 4 by now, blend weights added after one texture coordinate get
    // the semantic TEXCOORD1.
    VertexFormat_Add("vertex_format_add_custom", uint32_t(type), uint32_t(usage));
}

// Two spellings can share one function, and errors then carry the name fixed in that function:
// vertex_format_add_color reports as vertex_format_add_colour. The first number in each row
// matches the arguments the function reads, 1 for delete and 2 for the custom adder.
const BuiltinFunctionRow kVertexFormatFunctions[] = {
    {"vertex_format_begin", F_VertexFormatBegin, 0, 0},
    {"vertex_format_end", F_VertexFormatEnd, 0, 0},
    {"vertex_format_delete", F_VertexFormatDelete, 1, 0},
    {"vertex_format_add_position", F_VertexFormatAddPosition, 0, 0},
    {"vertex_format_add_position_3d", F_VertexFormatAddPosition3D, 0, 0},
    {"vertex_format_add_colour", F_VertexFormatAddColour, 0, 0},
    {"vertex_format_add_color", F_VertexFormatAddColour, 0, 0},
    {"vertex_format_add_normal", F_VertexFormatAddNormal, 0, 0},
    {"vertex_format_add_textcoord", F_VertexFormatAddTexcoord, 0, 0},
    {"vertex_format_add_texcoord", F_VertexFormatAddTexcoord, 0, 0},
    {"vertex_format_add_custom", F_VertexFormatAddCustom, 2, 0},
};

} // namespace

void VertexFormat_RegisterFunctions()
{
    Function_AddTable(kVertexFormatFunctions);
}

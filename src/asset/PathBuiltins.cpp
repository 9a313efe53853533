// The path built-ins: scripts query, build and transform the paths of the path table. Each is a
// thin layer over one operation of the table or of CPath; a missing path gives the query's
// default and changes nothing.
#include "asset/PathBuiltins.h"

#include "core/ArgumentGetters.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "runner/world/CPath.h"
#include "runner/world/PathTable.h"

namespace {

// Null when the table has no path for the index in argument 0, so callers test the pointer before
// use.
CPath* PathArgument(const RValue* args)
{
    return Path_Get(PTGetInt32(args, 0));
}

// A query with its default for a missing path.
template <double (*Query)(const CPath&, const RValue* args), int Default>
TWL_BUILTIN(F_PathQuery)
{
    // The other arguments are converted inside Query, so for a missing path they are never read.
    // With no path at index 7, path_get_length(7) gives -1 and path_get_closed(7) gives 0.
    const CPath* path = PathArgument(args);
    RValue_MakeReal(result, path != nullptr ? Query(*path, args) : Default);
}

// The unnamed parameter is there because the template takes one signature for all queries, whether
// or not they need more than the path.
double Length(const CPath& path, const RValue*)
{
    return path.GetLength();
}

double Kind(const CPath& path, const RValue*)
{
    return path.GetKind();
}

double Closed(const CPath& path, const RValue*)
{
    return path.IsClosed() ? 1 : 0;
}

double Precision(const CPath& path, const RValue*)
{
    return path.GetPrecision();
}

double Number(const CPath& path, const RValue*)
{
    return path.GetNumPoints();
}

// One body serves x, y and speed: the member pointer picks the field at compile time, and the
// float widens to the double the query returns. Argument 1 is a whole point index.
template <float PathPoint::*Field>
double PointField(const CPath& path, const RValue* args)
{
    return path.GetPoint(PTGetInt32(args, 1)).*Field;
}

// Unlike the point queries, argument 1 is a float position along the path, not a point index.
template <float PathPosition::*Field>
double PositionField(const CPath& path, const RValue* args)
{
    return path.GetPosition(PTGetFloat(args, 1)).*Field;
}

// A change; nothing happens for a missing path.
template <void (*Change)(CPath&, const RValue* args)>
TWL_BUILTIN(F_PathChange)
{
    // The result is not written here, whether or not the path exists.
    if (CPath* path = PathArgument(args)) Change(*path, args);
}

// Argument 0 is the path's index, already used for the lookup, so a change reads its own arguments
// from 1 on.
void SetKind(CPath& path, const RValue* args)
{
    path.SetKind(PTGetInt32(args, 1));
}

void SetClosed(CPath& path, const RValue* args)
{
    path.SetClosed(PTGetBool(args, 1));
}

void SetPrecision(CPath& path, const RValue* args)
{
    path.SetPrecision(PTGetInt32(args, 1));
}

void AddPoint(CPath& path, const RValue* args)
{
    path.AddPoint(PTGetFloat(args, 1), PTGetFloat(args, 2), PTGetFloat(args, 3));
}

// The point index comes first and pushes the three floats to arguments 2 to 4, where AddPoint has
// them at 1 to 3.
void InsertPoint(CPath& path, const RValue* args)
{
    path.InsertPoint(PTGetInt32(args, 1), PTGetFloat(args, 2), PTGetFloat(args, 3), PTGetFloat(args, 4));
}

void ChangePoint(CPath& path, const RValue* args)
{
    path.ChangePoint(PTGetInt32(args, 1), PTGetFloat(args, 2), PTGetFloat(args, 3), PTGetFloat(args, 4));
}

void DeletePoint(CPath& path, const RValue* args)
{
    path.DeletePoint(PTGetInt32(args, 1));
}

void ClearPoints(CPath& path, const RValue*)
{
    path.Clear();
}

void Reverse(CPath& path, const RValue*)
{
    path.Reverse();
}

void Mirror(CPath& path, const RValue*)
{
    path.Mirror();
}

void Flip(CPath& path, const RValue*)
{
    path.Flip();
}

void Rotate(CPath& path, const RValue* args)
{
    path.Rotate(PTGetFloat(args, 1));
}

void Rescale(CPath& path, const RValue* args)
{
    path.Rescale(PTGetFloat(args, 1), PTGetFloat(args, 2));
}

void Shift(CPath& path, const RValue* args)
{
    path.Shift(PTGetFloat(args, 1), PTGetFloat(args, 2));
}

TWL_BUILTIN(F_PathExists)
{
    RValue_MakeReal(result, Path_Exists(PTGetInt32(args, 0)) ? 1 : 0);
}

TWL_BUILTIN(F_PathGetName)
{
    RValue_MakeString(result, Path_GetName(PTGetInt32(args, 0)));
}

TWL_BUILTIN(F_PathAdd)
{
    RValue_MakeReal(result, Path_Add());
}

TWL_BUILTIN(F_PathDuplicate)
{
    // Set before the check, so the result already holds 0 when the error is raised.
    RValue_MakeReal(result, 0);
    const int32_t index = PTGetInt32(args, 0);
    if (Path_Get(index) == nullptr) return PTError("Trying to duplicate non-existing path.");
    RValue_MakeReal(result, Path_Duplicate(index));
}

TWL_BUILTIN(F_PathAssign)
{
    // One message covers every failure Path_Assign reports; it doesn't tell which of the two
    // indices was at fault.
    if (!Path_Assign(PTGetInt32(args, 0), PTGetInt32(args, 1))) PTError("Error assigning a path.");
}

TWL_BUILTIN(F_PathAppend)
{
    // Both indices are converted and looked up before either is tested, and the target is reported
    // first: with both missing, the error is "Appending to non-existing path." When the two
    // indices are equal, Append gets the path itself as its source.
    CPath* target = Path_Get(PTGetInt32(args, 0));
    const CPath* source = Path_Get(PTGetInt32(args, 1));
    if (target == nullptr) return PTError("Appending to non-existing path.");
    if (source == nullptr) return PTError("Appending a non-existing path.");
    target->Append(source);
}

TWL_BUILTIN(F_PathDelete)
{
    // The same order as in path_duplicate: 0 first, then the check, then the real answer. A
    // missing path raises an error, while a deletion that Path_Delete refuses just answers 0.
    RValue_MakeReal(result, 0);
    const int32_t index = PTGetInt32(args, 0);
    if (Path_Get(index) == nullptr) return PTError("Trying to delete non-existing path.");
    RValue_MakeReal(result, Path_Delete(index) ? 1 : 0);
}

// The third column counts the path index as well, and must cover the highest argument the handler
// reads: path_insert_point reads arguments 0 to 4, so it has 5. Each template row makes its own
// function with the query and default fixed in it; path_get_closed is the one query that defaults
// to 0 instead of -1.
const BuiltinFunctionRow kPathFunctions[] = {
    {"path_exists", F_PathExists, 1, 0},
    {"path_get_name", F_PathGetName, 1, 0},
    {"path_get_length", F_PathQuery<Length, -1>, 1, 0},
    {"path_get_kind", F_PathQuery<Kind, -1>, 1, 0},
    {"path_get_closed", F_PathQuery<Closed, 0>, 1, 0},
    {"path_get_precision", F_PathQuery<Precision, -1>, 1, 0},
    {"path_get_number", F_PathQuery<Number, -1>, 1, 0},
    {"path_get_point_x", F_PathQuery<PointField<&PathPoint::x>, -1>, 2, 0},
    {"path_get_point_y", F_PathQuery<PointField<&PathPoint::y>, -1>, 2, 0},
    {"path_get_point_speed", F_PathQuery<PointField<&PathPoint::speed>, -1>, 2, 0},
    {"path_get_x", F_PathQuery<PositionField<&PathPosition::x>, -1>, 2, 0},
    {"path_get_y", F_PathQuery<PositionField<&PathPosition::y>, -1>, 2, 0},
    {"path_get_speed", F_PathQuery<PositionField<&PathPosition::speed>, -1>, 2, 0},
    {"path_set_kind", F_PathChange<SetKind>, 2, 0},
    {"path_set_closed", F_PathChange<SetClosed>, 2, 0},
    {"path_set_precision", F_PathChange<SetPrecision>, 2, 0},
    {"path_add_point", F_PathChange<AddPoint>, 4, 0},
    {"path_insert_point", F_PathChange<InsertPoint>, 5, 0},
    {"path_change_point", F_PathChange<ChangePoint>, 5, 0},
    {"path_delete_point", F_PathChange<DeletePoint>, 2, 0},
    {"path_clear_points", F_PathChange<ClearPoints>, 1, 0},
    {"path_reverse", F_PathChange<Reverse>, 1, 0},
    {"path_mirror", F_PathChange<Mirror>, 1, 0},
    {"path_flip", F_PathChange<Flip>, 1, 0},
    {"path_rotate", F_PathChange<Rotate>, 2, 0},
    {"path_rescale", F_PathChange<Rescale>, 3, 0},
    {"path_shift", F_PathChange<Shift>, 3, 0},
    {"path_add", F_PathAdd, 0, 0},
    {"path_duplicate", F_PathDuplicate, 1, 0},
    {"path_assign", F_PathAssign, 2, 0},
    {"path_append", F_PathAppend, 2, 0},
    {"path_delete", F_PathDelete, 1, 0},
};

} // namespace

void RegisterPathFunctions()
{
    // The array is passed whole, without a separate count, so a new row needs no change here.
    Function_AddTable(kPathFunctions);
}

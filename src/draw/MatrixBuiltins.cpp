// The matrix built-ins: 16-element arrays in and out of the matrix store and the matrix maths,
// and the script's matrix stack.
#include "draw/Graphics3D.h"

#include "core/ArgumentGetters.h"
#include "core/Array.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "gfx/Matrix.h"
#include "gfx/MatrixStore.h"

#include <cmath>
#include <iterator>

namespace {

// Script arrays of 16 numbers become float matrices, pass through the matrix store or the matrix
// maths, and come back as new arrays. A built-in that refuses its arguments returns before it
// writes a result or changes any state. The stack lives in s_stack and s_depth, and its functions
// never touch the matrix store. The _Fast functions take plain doubles but share the slot check,
// the setter and the float conversion with the built-ins, so a change to those helpers reaches
// both routes.
constexpr float kDegreesToRadians = 0.017453292f;
// The highest index, not the count: the stack has 51 entries, so 50 pushes fit above entry 0.
constexpr int kStackTop = 50;

// Entries 0 to s_depth are live; those above are leftovers that the next push overwrites.
Matrix s_stack[kStackTop + 1];
// Index of the current top, kept between 0 and kStackTop. Entry 0 exists even when the stack
// counts as empty.
int s_depth = 0;

void MatrixResult(RValue* result, const Matrix& m)
{
    const float* v = m.m;
    CreateArrayOfReals(result, 16, double(v[0]), double(v[1]), double(v[2]), double(v[3]), double(v[4]), double(v[5]),
                       double(v[6]), double(v[7]), double(v[8]), double(v[9]), double(v[10]), double(v[11]),
                       double(v[12]), double(v[13]), double(v[14]), double(v[15]));
}

// The array of an argument, or null when it is none.
const RefDynamicArrayOfRValue* ArrayOf(const RValue& value)
{
    return value.Kind() == VALUE_ARRAY ? value.AsArray() : nullptr;
}

// Exactly 16 elements are required; a longer array is refused too. A null array is accepted as
// input and gives false.
bool IsMatrix(const RefDynamicArrayOfRValue* array)
{
    return array && array->m_items && array->m_length == 16;
}

// The caller must have checked that at least 16 elements exist. Values are narrowed to float, so
// precision beyond that is lost on the way in.
Matrix ToMatrix(const RefDynamicArrayOfRValue* array)
{
    Matrix m;
    for (int i = 0; i < 16; ++i) m.m[i] = float(RValue_ToReal(&array->m_items[i]));
    return m;
}

// Whether the slot is one matrix_get and matrix_set take; raises their error when not.
bool CheckSlot(int32_t type)
{
    if (type >= eMatrixView && type <= eMatrixWorld) return true;
    Error_RaiseMessage("Illegal matrix type");
    return false;
}

// The world matrix goes through the invalidating setter and the other slots through the plain one.
// matrix_set and MatrixSet_Fast both come here, so they treat a slot alike.
void SetSlot(int32_t type, const Matrix& m)
{
    if (type == eMatrixWorld) {
        GR_SetMatrixAndInvalidate(type, &m);
    } else {
        GR_SetMatrix(type, &m);
    }
}

Matrix FromNumbers(const double* values)
{
    Matrix m;
    for (int i = 0; i < 16; ++i) m.m[i] = float(values[i]);
    return m;
}

void ToNumbers(const Matrix& m, double* out)
{
    for (int i = 0; i < 16; ++i) out[i] = double(m.m[i]);
}

TWL_BUILTIN(F_MatrixGet)
{
    const int32_t type = argc >= 1 ? PTGetInt32(args, 0) : -1;
    if (!CheckSlot(type)) return;
    Matrix m;
    GR_GetMatrix(type, &m);
    MatrixResult(result, m);
}

// The slot is checked first, then whether the argument is an array, then its length, so a call
// with several faults reports only the first.
TWL_BUILTIN(F_MatrixSet)
{
    const int32_t type = argc >= 1 ? PTGetInt32(args, 0) : -1;
    if (!CheckSlot(type)) return;
    const RefDynamicArrayOfRValue* array = argc >= 2 ? ArrayOf(args[1]) : nullptr;
    if (!array) {
        Error_RaiseMessage("Illegal argument type, expecting matrix");
        return;
    }
    if (!IsMatrix(array)) {
        Error_RaiseMessage("Illegal matrix");
        return;
    }
    SetSlot(type, ToMatrix(array));
}

TWL_BUILTIN(F_MatrixBuildIdentity)
{
    MatrixResult(result, Matrix_Identity());
}

// Takes position, rotation in degrees and scale, three numbers each. The product is written out by
// hand for row vectors: turn about y, then x, then z, then scale, then move.
TWL_BUILTIN(F_MatrixBuild)
{
    if (argc != 9) {
        Error_RaiseMessage("Illegal argument count or type");
        return;
    }
    float v[9];
    for (int i = 0; i < 9; ++i) v[i] = PTGetFloat(args, i);
    // Angles are negated, which sets the turning direction: a z rotation of 90 takes (1, 0, 0) to
    // (0, -1, 0).
    const float a = -v[3] * kDegreesToRadians, b = -v[4] * kDegreesToRadians, c = -v[5] * kDegreesToRadians;
    const float sa = std::sin(a), ca = std::cos(a), sb = std::sin(b), cb = std::cos(b), sc = std::sin(c),
                cc = std::cos(c);
    const float xs = v[6], ys = v[7], zs = v[8];
    // Scale multiplies columns, so it acts after the rotation. With z rotation 90 and x scale 2,
    // the point (0, 1, 0) turns to (1, 0, 0) and then stretches to (2, 0, 0). The position fills
    // elements 12 to 14.
    const Matrix m{{(cc * cb - sa * sc * sb) * xs, (sc * cb + sa * cc * sb) * ys, -sb * ca * zs, 0, -sc * ca * xs,
                    cc * ca * ys, sa * zs, 0, (sa * sc * cb + cc * sb) * xs, (sc * sb - sa * cc * cb) * ys,
                    cb * ca * zs, 0, v[0], v[1], v[2], 1}};
    MatrixResult(result, m);
}

// Arguments are three triples, passed on in script order. Fewer than nine leave the result
// unwritten, without an error.
TWL_BUILTIN(F_MatrixBuildLookAt)
{
    if (argc < 9) return;
    float v[9];
    for (int i = 0; i < 9; ++i) v[i] = PTGetFloat(args, i);
    Matrix m;
    Matrix_BuildLookAt(&m, {v[0], v[1], v[2]}, {v[3], v[4], v[5]}, {v[6], v[7], v[8]});
    MatrixResult(result, m);
}

// The three projections: width (or fov), height (or aspect), near, far.
bool ProjectionArguments(int argc, RValue* args, float v[4])
{
    if (argc < 4) return false;
    for (int i = 0; i < 4; ++i) v[i] = PTGetFloat(args, i);
    return true;
}

TWL_BUILTIN(F_MatrixBuildProjectionOrtho)
{
    float v[4];
    if (!ProjectionArguments(argc, args, v)) return;
    Matrix m;
    Matrix_BuildOrtho(&m, v[0], v[1], v[2], v[3]);
    MatrixResult(result, m);
}

// Zero width or height is refused before the matrix is built; near and far are passed on
// unchecked.
TWL_BUILTIN(F_MatrixBuildProjectionPerspective)
{
    float v[4];
    if (!ProjectionArguments(argc, args, v)) return;
    if (v[0] == 0.0f || v[1] == 0.0f) {
        Error_RaiseMessage("matrix_build_projection_perspective() - can't have width or height of zero");
        return;
    }
    Matrix m;
    Matrix_BuildPerspective(&m, v[0], v[1], v[2], v[3]);
    MatrixResult(result, m);
}

TWL_BUILTIN(F_MatrixBuildProjectionPerspectiveFov)
{
    float v[4];
    if (!ProjectionArguments(argc, args, v)) return;
    if (v[0] == 0.0f || v[1] == 0.0f) {
        Error_RaiseMessage("matrix_build_projection_perspective_fov() - can't have fov or aspect of zero");
        return;
    }
    Matrix m;
    // Only the angle is converted: a fov of 60 is passed as about 1.047 radians.
    Matrix_BuildPerspectiveFov(&m, v[0] * kDegreesToRadians, v[1], v[2], v[3]);
    MatrixResult(result, m);
}

// The first argument stays the left operand of Matrix_Multiply. Matrix products depend on order,
// so the two must not be swapped.
TWL_BUILTIN(F_MatrixMultiply)
{
    if (argc != 2) {
        PTError("Illegal argument count expected 2 got %d", argc);
        return;
    }
    const RefDynamicArrayOfRValue* a = ArrayOf(args[0]);
    const RefDynamicArrayOfRValue* b = ArrayOf(args[1]);
    if (!a || !b) {
        Error_RaiseMessage("Illegal argument type expected array");
        return;
    }
    if (!IsMatrix(a) || !IsMatrix(b)) {
        Error_RaiseMessage("Illegal matrix expected array with 16 elements");
        return;
    }
    const Matrix ma = ToMatrix(a), mb = ToMatrix(b);
    Matrix out;
    Matrix_Multiply(&out, &ma, &mb);
    MatrixResult(result, out);
}

// Treats the point as a row vector with w = 1, so elements 12 to 14 are added as the translation.
// The result has three numbers, and no w is computed or divided by. Unlike IsMatrix, the check
// lets arrays longer than 16 through and uses their first 16 elements.
TWL_BUILTIN(F_MatrixTransformVertex)
{
    const RefDynamicArrayOfRValue* array = argc >= 4 ? ArrayOf(args[0]) : nullptr;
    // A short array would be read past its end.
    if (!array || !array->m_items || array->m_length < 16) {
        Error_RaiseMessage("Illegal argument type");
        return;
    }
    const Matrix m = ToMatrix(array);
    const float x = PTGetFloat(args, 1), y = PTGetFloat(args, 2), z = PTGetFloat(args, 3);
    const float* v = m.m;
    CreateArrayOfReals(result, 3, double(v[0] * x + v[4] * y + v[8] * z + v[12]),
                       double(v[1] * x + v[5] * y + v[9] * z + v[13]), double(v[2] * x + v[6] * y + v[10] * z + v[14]));
}

// With a matrix, the new top is that matrix combined with the old top; without one, the old top is
// duplicated.
TWL_BUILTIN(F_MatrixStackPush)
{
    const RefDynamicArrayOfRValue* array = nullptr;
    // The argument is checked before the depth rises, so a refused push changes nothing.
    if (argc >= 1) {
        array = ArrayOf(args[0]);
        if (!array) {
            Error_RaiseMessage("matrix_stack_push() - argument must be matrix");
            return;
        }
        if (!IsMatrix(array)) {
            Error_RaiseMessage("matrix_stack_push() - matrix not valid");
            return;
        }
    }
    // At depth 50 the last entry is in use, and one more push would write past the array.
    if (s_depth >= kStackTop) {
        Error_RaiseMessage("matrix_stack_push() - stack is full");
        return;
    }
    ++s_depth;
    if (array) {
        const Matrix m = ToMatrix(array);
        Matrix_Multiply(&s_stack[s_depth], &m, &s_stack[s_depth - 1]);
    } else {
        s_stack[s_depth] = s_stack[s_depth - 1];
    }
}

// Popping at depth 0 is no error: the depth goes to -1, is put back to 0, and entry 0 becomes the
// identity. Popping from depth 1 uncovers entry 0 as it was last set.
TWL_BUILTIN(F_MatrixStackPop)
{
    if (--s_depth < 0) {
        s_depth = 0;
        s_stack[0] = Matrix_Identity();
    }
}

// Replaces the top outright, without combining it with the entry below; the depth stays the same.
TWL_BUILTIN(F_MatrixStackSet)
{
    const RefDynamicArrayOfRValue* array = argc == 1 ? ArrayOf(args[0]) : nullptr;
    if (!array) {
        Error_RaiseMessage("matrix_stack_set() - expects matrix");
        return;
    }
    if (!IsMatrix(array)) {
        Error_RaiseMessage("matrix_stack_set() - Illegal matrix");
        return;
    }
    s_stack[s_depth] = ToMatrix(array);
}

// Resetting entry 0 matters because matrix_stack_set can have changed it at depth 0.
TWL_BUILTIN(F_MatrixStackClear)
{
    s_depth = 0;
    s_stack[0] = Matrix_Identity();
}

TWL_BUILTIN(F_MatrixStackTop)
{
    MatrixResult(result, s_stack[s_depth]);
}

// Only the depth counts, so the answer is 1 even when entry 0 has been set to something other than
// the identity.
TWL_BUILTIN(F_MatrixStackIsEmpty)
{
    RValue_MakeReal(result, s_depth == 0 ? 1.0 : 0.0);
}

// Kept apart from the stack rows because these are registered for every data format.
const BuiltinFunctionRow kMatrixFunctions[] = {
    {"matrix_get", F_MatrixGet, 1, 0},
    {"matrix_set", F_MatrixSet, 2, 0},
    {"matrix_build_identity", F_MatrixBuildIdentity, 0, 0},
    {"matrix_build", F_MatrixBuild, 9, 0},
    {"matrix_build_lookat", F_MatrixBuildLookAt, 9, 0},
    {"matrix_build_projection_ortho", F_MatrixBuildProjectionOrtho, 4, 0},
    {"matrix_build_projection_perspective", F_MatrixBuildProjectionPerspective, 4, 0},
    {"matrix_build_projection_perspective_fov", F_MatrixBuildProjectionPerspectiveFov, 4, 0},
    {"matrix_multiply", F_MatrixMultiply, 2, 0},
    {"matrix_transform_vertex", F_MatrixTransformVertex, 4, 0},
};

const BuiltinFunctionRow kMatrixStackFunctions[] = {
    {"matrix_stack_push", F_MatrixStackPush, 0, 0}, {"matrix_stack_pop", F_MatrixStackPop, 0, 0},
    {"matrix_stack_set", F_MatrixStackSet, 1, 0},   {"matrix_stack_clear", F_MatrixStackClear, 0, 0},
    {"matrix_stack_top", F_MatrixStackTop, 0, 0},   {"matrix_stack_is_empty", F_MatrixStackIsEmpty, 0, 0},
};

} // namespace

void Graphics3D_RegisterMatrixFunctions()
{
    Function_AddTable(kMatrixFunctions);
}

void Graphics3D_RegisterMatrixStackFunctions()
{
    Function_AddTable(kMatrixStackFunctions);
}

void Graphics3D_ResetMatrixStack()
{
    s_depth = 0;
    s_stack[0] = Matrix_Identity();
}

int Graphics3D_MatrixStackDepth()
{
    return s_depth;
}

// On a bad slot the error is raised and out keeps its old contents.
void MatrixGet_Fast(int32_t slot, double* out)
{
    if (!CheckSlot(slot)) return;
    Matrix m;
    GR_GetMatrix(slot, &m);
    ToNumbers(m, out);
}

// values must hold 16 numbers; there is no length to check here.
void MatrixSet_Fast(int32_t slot, const double* values)
{
    if (CheckSlot(slot)) SetSlot(slot, FromNumbers(values));
}

// Doubles are narrowed to float first, so the result matches matrix_multiply. Both inputs are
// copied before out is written, so out may be the same array as a or b.
void MatrixMultiply_Fast(const double* a, const double* b, double* out)
{
    const Matrix ma = FromNumbers(a), mb = FromNumbers(b);
    Matrix m;
    Matrix_Multiply(&m, &ma, &mb);
    ToNumbers(m, out);
}

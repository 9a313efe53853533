/*
 * Gives scripts read and write access to the fields of a TrackEvalNode through one table of name,
 * getter and setter rows. The handlers share one signature: they check that self is an eval node,
 * hand the result back untouched when it is not, and otherwise work on the field that their
 * template arguments or body name. Writing a transform part rebuilds the node's matrix at once,
 * while writing the matrix, a whole colour or a text field records bits in m_setMask. Fields in
 * m_kind are reached only after the type of the node's track has been checked.
 */
#include "sequence/EvalNodeProperties.h"

#include <iterator>
#include <vector>

#include "core/Array.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "sequence/PropertyAccess.h"
#include "sequence/Sequence.h"
#include "sequence/SequenceTrack.h"
#include "sequence/TrackEvalNode.h"
#include "sequence/TrackEvaluation.h"

namespace {

using namespace sequence_properties;

// Declares node and may return from the enclosing handler, so it must stand at function level
// where self, argc, args and result carry these names. The position is where an index argument
// would sit: 0 in a getter, 1 in a setter, whose value comes first. A setter called without a
// value therefore leaves before args[0] is read.
#define NODE_SELF(position)                                                                                            \
    auto* node = As<TrackEvalNode>(self, OBJECT_KIND_EVAL_NODE);                                                       \
    if (node == nullptr || argc < (position) || !ScalarAccess(argc, args, (position))) return result

// The field is a template argument, so each row gets a plain function pointer and needs no data of
// its own. Widening f32 to double is exact, yet a script that wrote 0.1 reads back the nearest
// f32, about 0.1000000015.
template <float TrackEvalNode::*Field>
RValue* GetFloat(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    NODE_SELF(0);
    RValue_MakeReal(result, double(node->*Field));
    return result;
}

// Stored as f32 with the flag bits set.
template <float TrackEvalNode::*Field, uint8_t Flags = 0>
RValue* SetFloat(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    NODE_SELF(1);
    node->*Field = ToFloat(RValue_ToReal(args[0]));
    // With the default Flags of 0 this changes nothing. The image index and image speed rows pass
    // a bit that records that a value was given; nothing here takes it away again.
    node->m_flags |= Flags;
    return result;
}

// A transform part: the node's matrix is built again from its position, scale, rotation and
// origin.
template <float TrackEvalNode::*Field>
RValue* SetTransform(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    NODE_SELF(1);
    node->*Field = ToFloat(RValue_ToReal(args[0]));
    // Starting from identity means that nothing of the old matrix carries over, including elements
    // a script wrote through SetMatrix.
    node->m_matrix = Matrix_Identity();
    Sequence_BuildNodeMatrix(&node->m_matrix, node->m_positionX, node->m_positionY, node->m_scaleX, node->m_scaleY,
                             node->m_rotation, node->m_originX, node->m_originY);
    return result;
}

// The track is tested first because a node may have none; such a node matches no type.
bool OfType(const TrackEvalNode* node, int32_t type)
{
    return node->m_track != nullptr && node->m_track->m_type == type;
}

// The rows of one track type: other nodes (a node without a track too) read none and ignore
// writes.
template <int32_t Type, auto Field, int None = -1>
RValue* GetTyped(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    NODE_SELF(0);
    // The type is checked before m_kind is read, so a node of another type yields None. For
    // example, soundIndex on an instance node reads -1, and instanceID on an audio node reads -4.
    RValue_MakeReal(result, OfType(node, Type) ? double(node->m_kind.*Field) : double(None));
    return result;
}

template <float decltype(TrackEvalNode::m_kind)::*Field, uint32_t Bit>
RValue* SetText(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    NODE_SELF(1);
    if (!OfType(node, TRACK_TEXT)) return result;
    node->m_kind.*Field = ToFloat(RValue_ToReal(args[0]));
    // Both frame size rows pass the same bit, so writing frameSizeX alone marks the frame size as
    // a whole and leaves frameSizeY at the value it had.
    node->m_setMask |= Bit;
    return result;
}

RValue* GetNestedSequence(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    NODE_SELF(0);
    // Only a node on a sequence track has its nested sequence read; for the others the null
    // pointer selects the "none" result.
    MakeObjectOrNone(result, OfType(node, TRACK_SEQUENCE) ? node->m_kind.sequence : nullptr);
    return result;
}

RValue* GetTrack(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    NODE_SELF(0);
    MakeObjectOrNone(result, node->m_track);
    return result;
}

RValue* GetParent(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    NODE_SELF(0);
    MakeObjectOrNone(result, node->m_parent);
    return result;
}

RValue* GetChildren(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    auto* node = As<TrackEvalNode>(self, OBJECT_KIND_EVAL_NODE);
    if (node == nullptr) return result;
    std::vector<PTObjectBase*> children;
    // The children form a singly linked list through m_next. Only their pointers are gathered into
    // a temporary vector, so building the script's result changes no link.
    for (TrackEvalNode* child = node->m_firstChild; child != nullptr; child = child->m_next) children.push_back(child);
    GetList(result, children, IndexArgument(argc, args, 0));
    return result;
}

// Makes result a new array and pushes count floats as reals. With order given, element i is
// values[order[i]]; a null order keeps the stored order. Reals hold no storage, so the elements
// need no release after the push.
void PushReals(RValue* result, const float* values, const int* order, int count)
{
    RefDynamicArrayOfRValue* array = Array_Create();
    RValue_MakeArray(result, array);
    for (int i = 0; i < count; ++i) {
        RValue element;
        RValue_MakeReal(&element, double(values[order != nullptr ? order[i] : i]));
        ArrayObject_Push(array, &element);
    }
}

// The array's elements when it has storage and exactly count of them; null after the message.
const RValue* ExactArray(const RValue* value, int32_t count, const char* message)
{
    // The kind is checked before AsArray, so a value of another kind ends up in the same error
    // path as a missing array.
    const RefDynamicArrayOfRValue* array = value->Kind() == VALUE_ARRAY ? value->AsArray() : nullptr;
    if (array == nullptr || array->m_items == nullptr || array->m_length != count) {
        Error_RaiseMessage(message);
        return nullptr;
    }
    return array->m_items;
}

// Bits 8, 14 and 15, set together by SetMatrix for a whole matrix and for a single element alike.
constexpr uint32_t kMatrixSetBits = 0xC100;

RValue* GetMatrix(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    auto* node = As<TrackEvalNode>(self, OBJECT_KIND_EVAL_NODE);
    if (node == nullptr) return result;
    const int64_t index = IndexArgument(argc, args, 0);
    // Without an index all 16 elements are returned in storage order; with one, only 0 to 15 are
    // read, and any other index reports an error and leaves result alone.
    if (!Indexed(index)) {
        PushReals(result, node->m_matrix.m, nullptr, 16);
    } else if (index >= 0 && index < 16) {
        RValue_MakeReal(result, double(node->m_matrix.m[index]));
    } else {
        PTError("trying to access index %d from an array with 16 elements", int(index));
    }
    return result;
}

RValue* SetMatrix(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    auto* node = As<TrackEvalNode>(self, OBJECT_KIND_EVAL_NODE);
    if (node == nullptr || argc < 1) return result;
    // The value is args[0], so the index, when there is one, follows it at position 1.
    const int64_t index = IndexArgument(argc, args, 1);
    if (Indexed(index)) {
        if (index < 0 || index >= 16) {
            PTError("Trying to access index %d from an array with 16 elements", int(index));
            return result;
        }
        node->m_matrix.m[index] = ToFloat(RValue_ToReal(args[0]));
    } else {
        // The kind and length are checked before the first element is stored, so an array of 15
        // elements leaves the matrix as it was.
        const RValue* items = ExactArray(args[0], 16, "Invalid array passed to matrix property");
        if (items == nullptr) return result;
        for (int i = 0; i < 16; ++i) node->m_matrix.m[i] = ToFloat(RValue_ToReal(&items[i]));
    }
    // Position, scale, rotation and origin are not derived back from the matrix, so their getters
    // still give the old values. The next write through SetTransform builds a new matrix from
    // those parts and replaces this one.
    node->m_setMask |= kMatrixSetBits;
    return result;
}

// The node's colours are red, green, blue, alpha; read whole, alpha comes first.
template <float (TrackEvalNode::*Colour)[4]>
RValue* GetColour(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    auto* node = As<TrackEvalNode>(self, OBJECT_KIND_EVAL_NODE);
    if (node == nullptr) return result;
    const float* colour = node->*Colour;
    const int64_t index = IndexArgument(argc, args, 0);
    if (!Indexed(index)) {
        // Stored {0.1, 0.2, 0.3, 1} is returned whole as 1, 0.1, 0.2, 0.3. An index skips this
        // table and counts in stored order, so index 0 is red.
        constexpr int kAlphaFirst[4] = {3, 0, 1, 2};
        PushReals(result, colour, kAlphaFirst, 4);
    } else if (index >= 0 && index < 4) {
        RValue_MakeReal(result, double(colour[index]));
    } else {
        PTError("trying to access index %d from an array with 4 elements", int(index));
    }
    return result;
}

template <float (TrackEvalNode::*Colour)[4], uint32_t Bit>
RValue* SetColour(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    auto* node = As<TrackEvalNode>(self, OBJECT_KIND_EVAL_NODE);
    if (node == nullptr || argc < 1) return result;
    float* colour = node->*Colour;
    const int64_t index = IndexArgument(argc, args, 1);
    if (Indexed(index)) {
        // One component alone sets no bit.
        if (index < 0 || index >= 4) {
            PTError("Trying to access index %d from an array with 4 elements", int(index));
            return result;
        }
        colour[index] = ToFloat(RValue_ToReal(args[0]));
        return result;
    }
    if (args[0]->Kind() == VALUE_ARRAY) {
        // The bit doubles as the choice of message, as the two colours share this code.
        const RValue* items = ExactArray(args[0], 4,
                                         Bit == kParameterColourMultiply
                                             ? "Invalid array passed to colorMultiply property"
                                             : "Invalid array passed to colorAdd property");
        if (items == nullptr) return result;
        // Undoes the alpha-first order of GetColour: i = 0 takes item 1 (red) and i = 3 wraps
        // round to item 0 (alpha). An array read whole can thus be written back without swapping
        // components.
        for (int i = 0; i < 4; ++i) colour[i] = ToFloat(RValue_ToReal(&items[(i + 1) % 4]));
    } else {
        const uint32_t word = uint32_t(RValue_ToInt32(args[0]));
        // Red is the lowest byte and alpha the highest. The word 0x80FF4000 gives red 0, green
        // 64/255, blue 1 and alpha 128/255.
        for (int i = 0; i < 4; ++i) colour[i] = float(double((word >> (8 * i)) & 0xFFu) / 255.0);
    }
    node->m_setMask |= Bit;
    return result;
}

using Kind = decltype(TrackEvalNode::m_kind);

// A null setter marks a row that has no write handler. The "color" and "colour" spellings use the
// same handlers and the same field, so either name sees what the other wrote.
const AccessorClassRow kRows[] = {
    {"posx", GetFloat<&TrackEvalNode::m_positionX>, SetTransform<&TrackEvalNode::m_positionX>},
    {"posy", GetFloat<&TrackEvalNode::m_positionY>, SetTransform<&TrackEvalNode::m_positionY>},
    {"rotation", GetFloat<&TrackEvalNode::m_rotation>, SetTransform<&TrackEvalNode::m_rotation>},
    {"scalex", GetFloat<&TrackEvalNode::m_scaleX>, SetTransform<&TrackEvalNode::m_scaleX>},
    {"scaley", GetFloat<&TrackEvalNode::m_scaleY>, SetTransform<&TrackEvalNode::m_scaleY>},
    {"xorigin", GetFloat<&TrackEvalNode::m_originX>, SetTransform<&TrackEvalNode::m_originX>},
    {"yorigin", GetFloat<&TrackEvalNode::m_originY>, SetTransform<&TrackEvalNode::m_originY>},
    {"gain", GetFloat<&TrackEvalNode::m_gain>, SetFloat<&TrackEvalNode::m_gain>},
    {"pitch", GetFloat<&TrackEvalNode::m_pitch>, SetFloat<&TrackEvalNode::m_pitch>},
    {"falloff", GetFloat<&TrackEvalNode::m_falloff>, SetFloat<&TrackEvalNode::m_falloff>},
    {"imageindex", GetFloat<&TrackEvalNode::m_imageIndex>,
     SetFloat<&TrackEvalNode::m_imageIndex, kNodeImageIndexGiven>},
    {"imagespeed", GetFloat<&TrackEvalNode::m_imageSpeed>,
     SetFloat<&TrackEvalNode::m_imageSpeed, kNodeImageSpeedGiven>},
    {"matrix", GetMatrix, SetMatrix},
    {"colormultiply", GetColour<&TrackEvalNode::m_colourMultiply>,
     SetColour<&TrackEvalNode::m_colourMultiply, kParameterColourMultiply>},
    {"colourmultiply", GetColour<&TrackEvalNode::m_colourMultiply>,
     SetColour<&TrackEvalNode::m_colourMultiply, kParameterColourMultiply>},
    {"coloradd", GetColour<&TrackEvalNode::m_colourAdd>, SetColour<&TrackEvalNode::m_colourAdd, kParameterColourAdd>},
    {"colouradd", GetColour<&TrackEvalNode::m_colourAdd>, SetColour<&TrackEvalNode::m_colourAdd, kParameterColourAdd>},
    {"spriteIndex", GetTyped<TRACK_GRAPHIC, &Kind::spriteIndex>, nullptr},
    {"emitterIndex", GetTyped<TRACK_AUDIO, &Kind::emitter>, nullptr},
    {"soundIndex", GetTyped<TRACK_AUDIO, &Kind::voice>, nullptr},
    {"instanceID", GetTyped<TRACK_INSTANCE, &Kind::instanceId, -4>, nullptr},
    {"sequenceID", GetTyped<TRACK_SEQUENCE, &Kind::sequenceIndex>, nullptr},
    {"sequence", GetNestedSequence, nullptr},
    {"frameSizeX", GetTyped<TRACK_TEXT, &Kind::frameSizeX>, SetText<&Kind::frameSizeX, kParameterFrameSize>},
    {"frameSizeY", GetTyped<TRACK_TEXT, &Kind::frameSizeY>, SetText<&Kind::frameSizeY, kParameterFrameSize>},
    {"characterSpacing", GetTyped<TRACK_TEXT, &Kind::characterSpacing>,
     SetText<&Kind::characterSpacing, kParameterCharacterSpacing>},
    {"lineSpacing", GetTyped<TRACK_TEXT, &Kind::lineSpacing>, SetText<&Kind::lineSpacing, kParameterLineSpacing>},
    {"paragraphSpacing", GetTyped<TRACK_TEXT, &Kind::paragraphSpacing>,
     SetText<&Kind::paragraphSpacing, kParameterParagraphSpacing>},
    {"track", GetTrack, nullptr},
    {"parent", GetParent, nullptr},
    {"activeTracks", GetChildren, nullptr},
};

} // namespace

const AccessorClassRow* EvalNodeProperties_Rows(int* count)
{
    *count = int(std::size(kRows));
    // The table has static storage, so the pointer stays valid for the whole run and the caller
    // must not free it.
    return kRows;
}

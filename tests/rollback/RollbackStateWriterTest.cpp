// The saved state's bytes: the whole state buffer and id list of a room, the fields of one
// instance record, and the value encoding with and without the instance mapping.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "RollbackTestValues.h"
#include "WorldTestSupport.h"
#include "core/Array.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"
#include "core/ScriptRef.h"
#include "lib/AnimCurve.h"
#include "lib/Buffer.h"
#include "rollback/RollbackStateWriter.h"

namespace {

// Expected bytes, built field by field, little-endian.
class Bytes {
public:
    // Appends the value's own bytes, so the argument's type sets the width: Put(int64_t(-3)) gives
    // 8 bytes where Put(-3) would give 4. The bytes come in the host's order, so the expectations
    // hold on a little-endian host.
    template <class T>
    Bytes& Put(T value)
    {
        const auto* p = reinterpret_cast<const uint8_t*>(&value);
        m_bytes.insert(m_bytes.end(), p, p + sizeof value);
        return *this;
    }
    Bytes& U8(uint8_t v) { return Put(v); }
    Bytes& S32(int32_t v) { return Put(v); }
    Bytes& U32(uint32_t v) { return Put(v); }
    Bytes& F32(float v) { return Put(v); }
    Bytes& F64(double v) { return Put(v); }
    // The terminating zero is part of the encoding: "hi" becomes 68 69 00.
    Bytes& Text(const char* text)
    {
        m_bytes.insert(m_bytes.end(), text, text + std::strlen(text) + 1);
        return *this;
    }
    const std::vector<uint8_t>& Get() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// The fixed part of a record without a path and timeline record: fields 1 to 50.
constexpr size_t kRecordHeader = 198;
// The member count, an int32, follows the fixed part, so a record with no path record and no
// members takes 198 + 4 = 202 bytes. A path record moves the count further on, and this constant
// no longer finds it.
constexpr size_t kMemberCountAt = kRecordHeader;

// The range must lie inside the bytes; from + count is not checked here.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t from, size_t count)
{
    return std::vector<uint8_t>(bytes.begin() + from, bytes.begin() + from + count);
}

// Copies the value out rather than casting the pointer, because fields are packed without
// alignment: the last image number of record 0 is a float at 12 + 194 = 206.
template <class T>
T At(const std::vector<uint8_t>& bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// Tests go one of two ways: Save runs RollbackState_SaveGame over the whole room, while ValueBytes
// puts a single value through a writer of its own. The value makers come from RollbackTestValues,
// so Real, Object and Struct can be called unqualified.
class RollbackStateWriting : public WorldTest, protected RollbackTestValues {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        AddObject(0, -1, "obj_player");
        AddObject(1, -1, "obj_scenery");
    }

    // Sets by hand the flag that selects an instance for saving. The instance is of object 0; the
    // tests take their unmanaged ones from object 1, so the object index tells them apart in the
    // bytes.
    CInstance* Managed(int32_t id)
    {
        CInstance* instance = MakeInstance(0, id);
        instance->SetFlag(INSTANCE_MANAGED, true);
        return instance;
    }

    static void Set(PTObjectBase* object, int32_t id, const RValue& value)
    {
        RValue_CopyWithRef(object->FindOrCreateVariable(id), &value);
    }

    // The whole state of the room and its id list; the members of record 0 start at kRecordHeader + 4
    // after the frame and count (12 bytes).
    void Save(std::vector<uint8_t>* state, std::vector<uint8_t>* ids, std::vector<std::string>* errors = nullptr)
    {
        // Six different bytes, so that a shifted or reordered copy after the records would show.
        const uint8_t input[6] = {1, 2, 3, 4, 5, 6};
        // ASSERT_TRUE returns from the enclosing function on failure, which requires a void
        // function; the results therefore go out through pointers.
        ASSERT_TRUE(RollbackState_SaveGame(42, input, 6, state, ids, errors));
    }

    // One value through a writer of the given instance list.
    static std::vector<uint8_t> ValueBytes(const RValue& value, const std::vector<CInstance*>& instances = {},
                                           std::vector<std::string>* errors = nullptr)
    {
        // A new writer for each call makes RefIDs start again at 0. The instance list also decides
        // how references are written: with an empty list the mapping is off and they keep their
        // raw ids.
        RollbackStateWriter writer(instances);
        Buffer_Standard buffer(16, BUFFER_GROW, 1);
        EXPECT_TRUE(writer.WriteValue(buffer, nullptr, value, 0));
        if (errors) *errors = writer.Errors();
        // Only the bytes up to the cursor were written; the buffer's capacity may be larger and
        // must stay out of the comparison.
        return std::vector<uint8_t>(buffer.m_data, buffer.m_data + buffer.m_cursor);
    }
};

TEST_F(RollbackStateWriting, ARoomWithoutManagedInstancesGivesTheFrameNoRecordsTheInputAndTheRandomState)
{
    MakeInstance(1, 100001); // not managed: not saved
    std::vector<uint8_t> state, ids;
    Save(&state, &ids);
    // Frame (8), record count (4), input (6) and random state (72): 90 bytes when there are no
    // records. The id list is then just its own count of zero.
    ASSERT_EQ(state.size(), 8u + 4u + 6u + 72u);
    EXPECT_EQ(At<uint64_t>(state, 0), 42u);
    EXPECT_EQ(At<int32_t>(state, 8), 0);
    EXPECT_EQ(Slice(state, 12, 6), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(ids, (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST_F(RollbackStateWriting, OnlyLiveManagedInstancesAreSavedInRoomOrderWithTheirIds)
{
    Managed(100003);
    MakeInstance(1, 100004);
    // Managed but about to be destroyed, so it is left out like the unmanaged 100004. Of the four
    // instances, 100003 and 100006 remain.
    Managed(100005)->SetFlag(INSTANCE_DESTROY_PENDING, true);
    Managed(100006);
    std::vector<uint8_t> state, ids;
    Save(&state, &ids);
    ASSERT_EQ(ids.size(), 12u);
    EXPECT_EQ(At<uint32_t>(ids, 0), 2u);
    std::vector<uint32_t> listed = {At<uint32_t>(ids, 4), At<uint32_t>(ids, 8)};
    // Sorted so that the check is on which ids are listed, whatever order they arrive in.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<uint32_t>{100003, 100006}));
    EXPECT_EQ(At<int32_t>(state, 8), 2);
    // Two records of 202 bytes between the 12 bytes in front and the 78 behind: 494 in all.
    EXPECT_EQ(state.size(), 12u + 2 * (kRecordHeader + 4) + 6 + 72);
}

TEST_F(RollbackStateWriting, TheRecordWritesTheFieldsInOrderWithTheBoxLeftRightTopBottom)
{
    CInstance* instance = Managed(100001);
    instance->SetPosition(10.0f, 20.0f);
    instance->m_bbox[0] = 1.0f; // left, top, right, bottom as kept
    instance->m_bbox[1] = 2.0f;
    instance->m_bbox[2] = 3.0f;
    instance->m_bbox[3] = 4.0f;
    // With the dirty flag set, saving would recompute the box and the four values above would be
    // lost.
    instance->SetFlag(INSTANCE_BBOX_DIRTY, false);
    // The first two flags are masked out of the saved flags word. Persistence is also written as a
    // field of its own, at offset 132.
    instance->SetFlag(INSTANCE_ON_LAYER | INSTANCE_IN_SPATIAL_INDEX | INSTANCE_PERSISTENT, true);
    // Alarm 11 is the last of twelve int32 slots: 136 + 44 = 180, ending at 184 where the path
    // marker begins.
    instance->SetAlarm(11, 77);
    instance->m_layer = 9;
    instance->m_mouseOver = 0x0102;
    instance->m_lastFrameCount = 5.0f;
    std::vector<uint8_t> state, ids;
    Save(&state, &ids);
    const size_t r = 12;
    const uint32_t flags = At<uint32_t>(state, r);
    EXPECT_EQ(flags & (INSTANCE_ON_LAYER | INSTANCE_IN_SPATIAL_INDEX), 0u);
    EXPECT_NE(flags & INSTANCE_MANAGED, 0u);
    EXPECT_EQ(At<int32_t>(state, r + 4), 0);    // object index
    EXPECT_EQ(At<float>(state, r + 64), 10.0f); // x
    EXPECT_EQ(At<float>(state, r + 68), 20.0f); // y
    // The box is kept as 1, 2, 3, 4 but written as 1, 3, 2, 4: the middle two change places, left
    // and bottom stay first and last.
    EXPECT_EQ(Slice(state, r + 116, 16), Bytes().F32(1).F32(3).F32(2).F32(4).Get());
    EXPECT_EQ(At<int32_t>(state, r + 132), 1);       // persistent
    EXPECT_EQ(At<int32_t>(state, r + 136 + 44), 77); // alarm 11
    EXPECT_EQ(At<int32_t>(state, r + 184), 0);       // no path record
    EXPECT_EQ(At<int32_t>(state, r + 188), 9);       // layer
    EXPECT_EQ(At<int16_t>(state, r + 192), 0x0102);  // mouse-over
    EXPECT_EQ(At<float>(state, r + 194), 5.0f);      // last image number
    EXPECT_EQ(At<int32_t>(state, r + kMemberCountAt), 0);

    // Calling PathRecord() is enough to give the instance a path record: the marker at 184 turns
    // from 0 to 1 in the next save. The 13 fields of 4 bytes then push the layer from 188 to 240.
    instance->PathRecord().pathIndex = 3;
    instance->PathRecord().timelineSpeed = 0.5f;
    Save(&state, &ids);
    EXPECT_EQ(At<int32_t>(state, r + 184), 1);
    EXPECT_EQ(At<int32_t>(state, r + 188), 3);
    // The timeline speed is the thirteenth and last path field, 12 * 4 = 48 bytes in.
    EXPECT_EQ(At<float>(state, r + 188 + 48), 0.5f);
    EXPECT_EQ(At<int32_t>(state, r + 188 + 52), 9); // layer after the 13 path fields
}

TEST_F(RollbackStateWriting, ADirtyBoxIsRecomputedAndTheFlagWrittenClear)
{
    CInstance* instance = Managed(100001);
    instance->SetPosition(30.0f, 40.0f);
    // A marker value that shows whether the old box was written instead of a recomputed one.
    instance->m_bbox[0] = instance->m_bbox[1] = instance->m_bbox[2] = instance->m_bbox[3] = -999.0f;
    instance->SetFlag(INSTANCE_BBOX_DIRTY, true);
    std::vector<uint8_t> state, ids;
    Save(&state, &ids);
    EXPECT_EQ(At<uint32_t>(state, 12) & INSTANCE_BBOX_DIRTY, 0u);
    // Saving changes the live instance too: its box is recomputed in place and its flag cleared,
    // so the saved box and the instance's own agree.
    EXPECT_EQ(instance->m_instanceFlags & INSTANCE_BBOX_DIRTY, 0u);
    EXPECT_NE(At<float>(state, 12 + 116), -999.0f);
    EXPECT_EQ(At<float>(state, 12 + 116), instance->m_bbox[0]);
    EXPECT_EQ(At<float>(state, 12 + 128), instance->m_bbox[3]);
}

TEST_F(RollbackStateWriting, EachKindOfValueHasItsEncoding)
{
    RValue text;
    RValue_MakeString(&text, "hi");
    RValue missingArray;
    // An array value with no array behind it. It is written with marker 3 where a present array
    // has 0, and no element count follows.
    RValue_MakeArray(&missingArray, nullptr);
    RefDynamicArrayOfRValue* array = Array_Create();
    Array_Grow(array, 2);
    RValue_MakeReal(&array->m_items[0], 1.5);
    RValue_MakeInt32(&array->m_items[1], -2);
    RValue arrayValue;
    RValue_MakeArray(&arrayValue, array);
    RValue ref;
    ref.flags = 0;
    // The id is the low 32 bits, 0x186A1 = 100001. With the mapping off, only these are written
    // after the kind word.
    ref.SetRawPayload(int64_t(0x7FF80000000186A1)); // tag, id 100001
    ref.kind = VALUE_REF;
    RValue upper = Real(2.0);
    upper.kind |= 0x12000000; // the kind word is copied whole
    RValue boolean, int64, pointer, undefined, null, nullObject;
    RValue_MakeBool(&boolean, true);
    RValue_MakeInt64(&int64, -3);
    RValue_MakePtr(&pointer, reinterpret_cast<void*>(uintptr_t(0x1234)));
    RValue_MakeUndefined(&undefined);
    RValue_MakeNull(&null);
    RValue_MakeObject(&nullObject, nullptr);
    // Each encoding starts with the 4-byte kind word. What follows depends on the kind: a bool is
    // stored as a double, while undefined and null have nothing after the word.
    struct Case {
        const char* name;
        RValue value;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"real", Real(10.5), Bytes().U32(0).F64(10.5).Get()},
        {"whole kind word", upper, Bytes().U32(0x12000000).F64(2.0).Get()},
        {"bool", boolean, Bytes().U32(13).F64(1.0).Get()},
        {"string", text, Bytes().U32(1).Text("hi").Get()},
        {"int32",
         [] {
             RValue v;
             RValue_MakeInt32(&v, -7);
             return v;
         }(),
         Bytes().U32(7).S32(-7).Get()},
        {"int64", int64, Bytes().U32(10).Put(int64_t(-3)).Get()},
        {"pointer", pointer, Bytes().U32(3).Put(uint64_t(0x1234)).Get()},
        {"undefined", undefined, Bytes().U32(5).Get()},
        {"null", null, Bytes().U32(12).Get()},
        {"no object", nullObject, Bytes().U32(6).S32(1).Get()},
        {"missing array", missingArray, Bytes().U32(2).U8(3).S32(0).Get()},
        {"array", arrayValue, Bytes().U32(2).U8(0).S32(0).S32(2).U32(0).F64(1.5).U32(7).S32(-2).Get()},
        {"reference, mapping off", ref, Bytes().U32(15).S32(100001).Get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> errors;
        EXPECT_EQ(ValueBytes(c.value, {}, &errors), c.bytes);
        EXPECT_TRUE(errors.empty());
    }
    // In an array, each twice over (runs of plain values between the others), every value keeps
    // its encoding.
    RefDynamicArrayOfRValue* all = Array_Create();
    std::vector<uint8_t> elements;
    int32_t count = 0;
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) {
            // The missing array stays in, since its pArray is null and its bytes are the same
            // wherever it stands.
            if (c.value.Kind() == VALUE_ARRAY && c.value.pArray) continue; // its RefID would differ
            Array_Grow(all, ++count);
            RValue_CopyWithRef(&all->m_items[count - 1], &c.value);
            elements.insert(elements.end(), c.bytes.begin(), c.bytes.end());
        }
    RValue allValue;
    RValue_MakeArray(&allValue, all);
    // The outer array takes RefID 0 itself. Twelve of the thirteen cases are put in on each round,
    // so count is 24.
    std::vector<uint8_t> expected = Bytes().U32(2).U8(0).S32(0).S32(count).Get();
    expected.insert(expected.end(), elements.begin(), elements.end());
    EXPECT_EQ(ValueBytes(allValue), expected);
    RValue_Free(&text);
}

TEST_F(RollbackStateWriting, KindsWithoutAnEncodingWriteTheirKindWordAndReportOnce)
{
    const struct {
        uint32_t kind;
        const char* message;
    } cases[] = {
        {VALUE_VEC3, "Can't serialize RValue with kind=4 (vec3)."},
        {VALUE_ITERATOR, "Can't serialize RValue with kind=14 (iterator)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        RValue value{};
        value.kind = c.kind;
        std::vector<std::string> errors;
        // WriteValue still returns true for such a kind, as ValueBytes checks. The failure shows
        // only in Errors(), and the output ends after the 4-byte kind word.
        EXPECT_EQ(ValueBytes(value, {}, &errors), Bytes().U32(c.kind).Get());
        EXPECT_EQ(errors, std::vector<std::string>{c.message});
    }
}

TEST_F(RollbackStateWriting, AReferenceIsItsPositionInTheListOrUndefinedForAnInstanceNotSaved)
{
    CInstance* a = Managed(100005);
    CInstance* b = Managed(100007);
    CInstance* outside = MakeInstance(1, 100009);
    RValue toB, toOutside;
    toB.flags = toOutside.flags = 0;
    toB.kind = toOutside.kind = VALUE_REF;
    // The tag fills the high half and the id the low half. The cast to uint32_t keeps a sign
    // extension of the id from reaching the tag.
    toB.SetRawPayload(int64_t(0x7FF8000000000000 | uint32_t(b->m_id)));
    toOutside.SetRawPayload(int64_t(0x7FF8000000000000 | uint32_t(outside->m_id)));
    // b stands second in the list, so position 1 is written in place of 100007.
    EXPECT_EQ(ValueBytes(toB, {a, b}), Bytes().U32(15).S32(1).Get());
    // An instance that is not in the list has no position, so the whole reference becomes an
    // undefined value: kind 5 and no payload.
    EXPECT_EQ(ValueBytes(toOutside, {a, b}), Bytes().S32(5).Get());
    // The same reference with an empty list keeps its id, because the mapping is off.
    EXPECT_EQ(ValueBytes(toOutside, {}), Bytes().U32(15).S32(100009).Get());
}

TEST_F(RollbackStateWriting, MembersAreWrittenInAscendingIdWithoutTheUnsetOnes)
{
    // More members than the map's own block holds, so some live in pooled nodes.
    PTObjectBase* object = Struct();
    const int32_t ids[] = {90, 3, 57, 12, 8, 41, 77, 1, 64, 23};
    for (int32_t id : ids) Set(object, id, Real(id));
    // The slot for id 50 exists but is unset: it is skipped and not counted either, so the count
    // below is 10, not 11.
    RValue_MakeUnset(object->FindOrCreateVariable(50));
    Bytes expected;
    // After the kind word come 0 for an object that is present (a null one has 1), the object
    // kind, marker 0 for full contents, the RefID and the member count.
    expected.U32(6).S32(0).S32(0).U8(0).S32(0).S32(10);
    for (int32_t id : {1, 3, 8, 12, 23, 41, 57, 64, 77, 90}) expected.S32(id).U32(0).F64(id);
    EXPECT_EQ(ValueBytes(Object(object)), expected.Get());
}

TEST_F(RollbackStateWriting, AStructHeldTwiceOrByItselfIsWrittenOnceAndThenByRefId)
{
    PTObjectBase* looped = Struct();
    // The struct must have its RefID before its members are written; otherwise the inner mention
    // could not be recognised and the writing would never end. The inner one has marker 1 and
    // RefID 0, with no members after it.
    Set(looped, 4, Object(looped));
    EXPECT_EQ(ValueBytes(Object(looped)),
              Bytes().U32(6).S32(0).S32(0).U8(0).S32(0).S32(1).S32(4).U32(6).S32(0).S32(0).U8(1).S32(0).Get());

    // One writer across records: the second instance refers to the first record's struct.
    CInstance* first = Managed(100001);
    CInstance* second = Managed(100002);
    PTObjectBase* shared = Struct();
    Set(shared, 2, Real(1));
    Set(first, 7, Object(shared));
    Set(second, 7, Object(shared));
    std::vector<uint8_t> state, ids;
    Save(&state, &ids);
    // Either instance may be saved first. Both hold the struct under member 7, so the expected
    // bytes are the same in both cases.
    const uint32_t firstId = At<uint32_t>(ids, 4);
    const std::vector<uint8_t> full =
        Bytes().S32(7).U32(6).S32(0).S32(0).U8(0).S32(0).S32(1).S32(2).U32(0).F64(1).Get();
    const std::vector<uint8_t> again = Bytes().S32(7).U32(6).S32(0).S32(0).U8(1).S32(0).Get();
    // The first record is longer by its one member: 12 + 202 + 41 puts the second at 255.
    const size_t record0 = 12, record1 = record0 + kRecordHeader + 4 + full.size();
    EXPECT_EQ(firstId == 100001 || firstId == 100002, true);
    EXPECT_EQ(At<int32_t>(state, record0 + kMemberCountAt), 1);
    EXPECT_EQ(Slice(state, record0 + kRecordHeader + 4, full.size()), full);
    EXPECT_EQ(At<int32_t>(state, record1 + kMemberCountAt), 1);
    EXPECT_EQ(Slice(state, record1 + kRecordHeader + 4, again.size()), again);
}

TEST_F(RollbackStateWriting, AnInstanceInAValueIsItsIdOrMinusOneForTheRecordsOwn)
{
    CInstance* self = Managed(100001);
    // Not managed, so it gets no record, yet a value that holds it still names it by id.
    CInstance* other = MakeInstance(1, 100002);
    PTObjectBase* holder = Struct();
    Set(holder, 1, Object(self));
    Set(holder, 2, Object(other));
    Set(self, 5, Object(holder));
    std::vector<uint8_t> state, ids;
    Save(&state, &ids);
    // The struct's first member is the record's own instance, written as -1 although it sits one
    // level down, so the owner is carried into nested values. The second keeps its id, 100002.
    // After each comes its object index, 0 and 1, and no contents.
    const std::vector<uint8_t> members = Bytes()
                                             .S32(5)
                                             .U32(6)
                                             .S32(0)
                                             .S32(0)
                                             .U8(0)
                                             .S32(0)
                                             .S32(2)
                                             .S32(1)
                                             .U32(6)
                                             .S32(0)
                                             .S32(1)
                                             .S32(-1)
                                             .S32(0)
                                             .S32(2)
                                             .U32(6)
                                             .S32(0)
                                             .S32(1)
                                             .S32(100002)
                                             .S32(1)
                                             .Get();
    EXPECT_EQ(Slice(state, 12 + kRecordHeader + 4, members.size()), members);
}

TEST_F(RollbackStateWriting, AMethodWritesItsFunctionItsBoundSelfAndItsMembers)
{
    auto* unbound = new CScriptRef();
    // An unset bound self is written as a bare 0, and the member count follows at once. The -1
    // before it stands where the function goes, as none was given.
    RValue_MakeUnset(&unbound->m_boundSelf);
    Set(unbound, 3, Real(2));
    EXPECT_EQ(ValueBytes(Object(unbound)),
              Bytes().U32(6).S32(0).S32(3).U8(0).S32(0).S32(-1).S32(0).S32(1).S32(3).U32(0).F64(2).Get());

    auto* bound = new CScriptRef();
    // A bound self is written as 1 followed by the value in its usual encoding, here a real with
    // its kind word, before the member count.
    RValue_MakeReal(&bound->m_boundSelf, 8);
    EXPECT_EQ(ValueBytes(Object(bound)),
              Bytes().U32(6).S32(0).S32(3).U8(0).S32(0).S32(-1).S32(1).U32(0).F64(8).S32(0).Get());
}

TEST_F(RollbackStateWriting, ACurveWritesItsChannelsAndPointsInLine)
{
    CAnimCurve* curve = AnimCurve_Create();
    auto* channel = new CAnimCurveChannel();
    channel->m_name = "x";
    channel->m_hasName = true;
    channel->m_type = ANIMCURVE_SMOOTH;
    channel->m_iterations = 8;
    auto* point = new CCurvePoint();
    point->m_posx = 0.5f;
    point->m_value = 2.0f;
    // The only nonzero value among the point's last four floats, so its place at the very end is
    // checked.
    point->m_outY = -1.0f;
    channel->SetPoints({point});
    curve->SetChannels({channel});
    Bytes expected;
    expected.U32(6).S32(0).S32(11).U8(0).S32(0);
    expected.Text("\x04").S32(1).S32(0);                    // no name, one channel, not from the data file
    expected.Text("x").S32(1).S32(8).S32(1);                // channel
    expected.F32(0.5f).F32(2).F32(0).F32(0).F32(0).F32(-1); // point
    expected.S32(0);
    EXPECT_EQ(ValueBytes(Object(curve)), expected.Get());
}

} // namespace

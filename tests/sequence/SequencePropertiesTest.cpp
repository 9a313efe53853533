// The script properties of every sequence object as scripts reach them through the class
// prototypes: stored ranges and refused values with their warnings, list properties read whole
// or at an index and replaced whole, tag toggles, the clip-mask checks, keyframe lists kept in
// the order given, the instance's head limits; keyframes' channels, the key data's colours,
// curves and texts, and the eval node's transforms, colours, matrix and typed rows.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "SequenceTestSupport.h"
#include "core/Console.h"
#include "core/Members.h"
#include "sequence/ParameterTrack.h"
#include "sequence/SequenceInstance.h"
#include "sequence/TrackEvalNode.h"
#include "sequence/TrackEvaluation.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The text raised when a property that holds a single value is read or written at an index.
constexpr const char* kNotAnArray = "trying to index a property which is not an array";

// Reads and writes take the route a script takes: the member is found by name, then
// RValue_GetElement or RValue_ArraySet is called with the object as owner, so that the property's
// own checks run. Touching the C++ fields directly would pass those checks by.
class SequenceProperties : public SequenceFixture {
protected:
    // Without an index the whole property is read. A missing member fails the test but still
    // returns undefined, so the caller can go on.
    static TV Get(PTObjectBase* object, const char* name, int32_t index = ARRAY_INDEX_NONE)
    {
        RValue* slot = PTObjectBase_FindMember(object, name);
        EXPECT_NE(slot, nullptr) << name;
        TV result = TV::Undefined();
        if (slot != nullptr) RValue_GetElement(result.get(), slot, object, index, false, false);
        return result;
    }
    static double Real(PTObjectBase* object, const char* name, int32_t index = ARRAY_INDEX_NONE)
    {
        return Get(object, name, index).get()->AsReal();
    }

    // ASSERT_NE leaves the function at once when the member is missing, which is possible because
    // Set returns nothing; Get has to check the slot itself.
    static void Set(PTObjectBase* object, const char* name, const TV& value, int32_t index = ARRAY_INDEX_NONE)
    {
        RValue* slot = PTObjectBase_FindMember(object, name);
        ASSERT_NE(slot, nullptr) << name;
        RValue_ArraySet(slot, value.get(), object, index);
    }
    // Gives the text of the error the write raised, or "(no error)" if there was none. That
    // separates a refused value that raises from one that is quietly ignored or just warned of on
    // the console.
    static std::string SetRaised(PTObjectBase* object, const char* name, const TV& value,
                                 int32_t index = ARRAY_INDEX_NONE)
    {
        return RaisedText([&] { Set(object, name, value, index); });
    }
    static std::string GetRaised(PTObjectBase* object, const char* name, int32_t index)
    {
        return RaisedText([&] { Get(object, name, index); });
    }

    // Pushes the objects in the order given into a new script array. An empty list gives an empty
    // array, which a list property treats as a real value and not as a missing one.
    static TV Objects(std::initializer_list<PTObjectBase*> objects)
    {
        TV array = TV::Make(VALUE_ARRAY, [](RValue& v) { v.pArray = Array_Create(); });
        for (PTObjectBase* object : objects) {
            TV element = TV::Object(object);
            ArrayValue_Push(array.get(), element.get());
        }
        return array;
    }
    // The objects an array value holds, in order.
    static std::vector<PTObjectBase*> Members(const TV& value)
    {
        // A null result from AsArray gives an empty list, so comparing with an empty list does not
        // prove that the value was an array.
        std::vector<PTObjectBase*> members;
        const RefDynamicArrayOfRValue* array = value.get()->AsArray();
        for (int32_t i = 0; array != nullptr && i < array->m_length; ++i)
            members.push_back(array->m_items[i].AsObject());
        return members;
    }

    // Must stay declared before the redirect that takes its address. Members are destroyed in
    // reverse order, so the redirect ends while the console it points to still exists.
    TErrStreamConsole m_debug;
    ConsoleRedirect m_debugRedirect{g_DebugConsole, &m_debug};
};

TEST_F(SequenceProperties, SequenceScalarsStoreTheirRangesAndWarnOfTheRest)
{
    CSequence* sequence = Sequence_Create();
    // The rows run in order on one sequence, so a refused value is expected to read back as what
    // the row before stored: loopmode 3 and -1 both leave 2. Length and volume below 0 become 0
    // without a warning, while playbackSpeed and the origins keep their sign.
    const struct {
        const char* name;
        double value, expected;
        const char* warning;
    } cases[] = {
        {"loopmode", 2, 2, ""},
        {"loopmode", 3, 2, "Trying to set loopmode property of sequence to out-of-bounds value 3.000000\n"},
        {"loopmode", -1, 2, "Trying to set loopmode property of sequence to out-of-bounds value -1.000000\n"},
        {"playbackSpeedType", 1, 1, ""},
        {"playbackSpeedType", 2, 1,
         "Trying to set playbackSpeedType property of sequence to out-of-bounds value 2.000000\n"},
        {"length", -5, 0, ""},
        {"length", 12.5, 12.5, ""},
        {"volume", -0.5, 0, ""},
        {"volume", 0.25, 0.25, ""},
        {"playbackSpeed", -4, -4, ""},
        {"xorigin", 7.5, 7.5, ""},
        {"yorigin", -2, -2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.value));
        // Cleared for each row, so the text compared below comes from that row's write alone.
        m_debug.Clear();
        Set(sequence, c.name, TV::Real(c.value));
        EXPECT_EQ(Real(sequence, c.name), c.expected);
        EXPECT_EQ(m_debug.GetText(), c.warning);
        EXPECT_EQ(GetRaised(sequence, c.name, 0), kNotAnArray);
        EXPECT_EQ(SetRaised(sequence, c.name, TV::Real(1), 0), kNotAnArray);
        EXPECT_EQ(Real(sequence, c.name), c.expected) << "an indexed write stores nothing";
    }
    // An unnamed sequence reads as an empty string and not as undefined.
    EXPECT_STREQ(Get(sequence, "name").get()->AsString(), "") << "no name";
    Set(sequence, "name", TV::String("seq_run"));
    EXPECT_STREQ(Get(sequence, "name").get()->AsString(), "seq_run");
    EXPECT_EQ(sequence->m_name, "seq_run");
}

TEST_F(SequenceProperties, ListsReadWholeOrAtAnIndexAndAreReplacedWhole)
{
    CSequence* sequence = Sequence_Create();
    CSequenceBaseTrack* a = SequenceTrack_Create(TRACK_GRAPHIC);
    CSequenceBaseTrack* b = SequenceTrack_Create(TRACK_AUDIO);
    CSequenceBaseTrack* c = SequenceTrack_Create(TRACK_GROUP);
    CSequenceBaseTrack* group = SequenceTrack_Create(TRACK_GROUP);
    sequence->AddTrack(group);

    // This list refuses an index altogether, unlike tracks, which is read at index 0 next.
    EXPECT_EQ(GetRaised(sequence, "messageEventKeyframes", 0), kNotAnArray);
    EXPECT_EQ(Get(sequence, "tracks", 0).get()->AsObject(), group);
    EXPECT_EQ(GetRaised(sequence, "tracks", 1), "trying to access index 1 from an array with 1 elements");
    // The valid indexes run from 0 to the count less one. A negative index raises the same text as
    // one past the end; it does not count back from the end.
    EXPECT_EQ(GetRaised(sequence, "tracks", -1), "trying to access index -1 from an array with 1 elements");

    Set(sequence, "tracks", Objects({a, b, c}));
    EXPECT_EQ(Members(Get(sequence, "tracks")), (std::vector<PTObjectBase*>{c, b, a})) << "each added at the front";
    // The setter of a track keeps the order given, where the sequence's setter reverses it: {a, b,
    // c} reads back as a, b, c here and as c, b, a above. It also makes the group the parent of
    // each track.
    Set(group, "tracks", Objects({a, b, c}));
    EXPECT_EQ(Members(Get(group, "tracks")), (std::vector<PTObjectBase*>{a, b, c}));
    for (CSequenceBaseTrack* t : {a, b, c}) EXPECT_EQ(t->m_parent, group);

    // A good track comes before the bad entry, so a setter that stored entries while still
    // checking them would leave the list half replaced. The entry number in the message counts
    // from 0.
    TV mixed = Objects({a});
    TV five = TV::Real(5);
    ArrayValue_Push(mixed.get(), five.get());
    for (PTObjectBase* owner : {static_cast<PTObjectBase*>(sequence), static_cast<PTObjectBase*>(group)}) {
        SCOPED_TRACE(owner == sequence ? "sequence" : "track");
        const std::vector<PTObjectBase*> before = Members(Get(owner, "tracks"));
        EXPECT_EQ(SetRaised(owner, "tracks", mixed), "Entry 1 in array passed to tracks property is not a track");
        EXPECT_EQ(SetRaised(owner, "tracks", Objects({a}), 0),
                  "Can't currently set an individual element of the tracks property");
        // A value that is not an array is ignored without an error, and the old list stays.
        Set(owner, "tracks", TV::Real(7));
        EXPECT_EQ(Members(Get(owner, "tracks")), before) << "unchanged";
    }
}

TEST_F(SequenceProperties, KeyframeListsKeepTheOrderGiven)
{
    CSequenceBaseTrack* track = SequenceTrack_Create(TRACK_GRAPHIC);
    CKeyframeStore* store = track->GetKeyframeStore();
    // The frames 0, 10 and 20 land at places 0, 1 and 2, so k1 starts at frame 0 and k2 at frame
    // 20.
    AddEmptyKeyframes(store, {0, 10, 20});
    CKeyframe* k1 = store->Keyframes()[0];
    CKeyframe* k2 = store->Keyframes()[2];

    // k2 starts later than k1 but is given first, and it stays first. After a script has set the
    // list, the order in the store need not be the order of the frames.
    Set(track, "keyframes", Objects({k2, k1}));
    EXPECT_EQ(Members(Get(track, "keyframes")), (std::vector<PTObjectBase*>{k2, k1}));
    EXPECT_EQ(Get(track, "keyframes", 1).get()->AsObject(), k1);
    // The track is an object but not a keyframe. One wrong entry refuses the whole array, even
    // though k1 before it is good.
    EXPECT_EQ(SetRaised(track, "keyframes", Objects({k1, track})),
              "Invalid value found in keyframe array passed to keyframes property");
    // A keyframe of an audio track's kind in a graphic track's store would be read as graphic keys.
    CSequenceBaseTrack* audio = SequenceTrack_Create(TRACK_AUDIO);
    AddEmptyKeyframes(audio->GetKeyframeStore(), {5});
    EXPECT_EQ(SetRaised(track, "keyframes", Objects({k1, audio->GetKeyframeStore()->Keyframes()[0]})),
              "Invalid value found in keyframe array passed to keyframes property");
    EXPECT_EQ(SetRaised(track, "keyframes", Objects({k1}), 0),
              "Can't currently set an individual element of the keyframes property");
    EXPECT_EQ(Members(Get(track, "keyframes")), (std::vector<PTObjectBase*>{k2, k1})) << "unchanged";

    // Five keyframes in a store of capacity 4 grow it to the next power of two.
    AddEmptyKeyframes(store, {30, 40});
    // The store held two keyframes and has just gained two, so these four and k1 again make five.
    // k1 is then in the list twice, and the repeat is accepted.
    const std::vector<CKeyframe*> all = store->Keyframes();
    Set(track, "keyframes", Objects({all[0], all[1], all[2], all[3], k1}));
    EXPECT_EQ(store->GetNumKeyframes(), 5);
    EXPECT_GE(store->Capacity(), 5);

    CSequenceBaseTrack* group = SequenceTrack_Create(TRACK_GROUP);
    // A group track has no keyframe store, so reading gives -1, but writing raises an error
    // instead of being ignored.
    EXPECT_EQ(Real(group, "keyframes"), -1) << "no store";
    EXPECT_EQ(SetRaised(group, "keyframes", Objects({k1})), "Track data is corrupted");

    CSequence* sequence = Sequence_Create();
    // An empty array is a valid list; it leaves the sequence with no moment keyframes.
    Set(sequence, "momentKeyframes", Objects({}));
    EXPECT_EQ(Members(Get(sequence, "momentKeyframes")).size(), 0u);
}

TEST_F(SequenceProperties, TrackTagsToggleOnceAndTheClipMaskChecksItsTracks)
{
    CSequenceBaseTrack* track = SequenceTrack_Create(TRACK_GRAPHIC);
    EXPECT_EQ(Real(track, "visible"), 1);
    // Visible is the absence of TagInvisible. Writing 0 adds the tag, writing 0 again must not add
    // a second one, and writing 1 takes it away.
    Set(track, "visible", TV::Real(0));
    Set(track, "visible", TV::Real(0));
    int tags = 0;
    track->Tags()->ForEach([&](int32_t kind, TrackTag*) { tags += kind == TagInvisible; });
    EXPECT_EQ(tags, 1);
    EXPECT_EQ(Real(track, "visible"), 0);
    Set(track, "visible", TV::Real(1));
    EXPECT_EQ(TrackTagMap_Find(track->Tags(), TagInvisible), nullptr);
    track->SetTag(std::make_unique<TrackTag>(TagDisable));
    EXPECT_EQ(Real(track, "enabled"), 0);
    // A track without a link tag reads linked as 0 and linkedTrack as -1.
    EXPECT_EQ(Real(track, "linked"), 0);
    EXPECT_EQ(Real(track, "linkedTrack"), -1);
    // Traits come back as an int32, not as a real, so a caller that checks for a real kind would
    // miss them.
    EXPECT_EQ(Get(track, "traits").get()->Kind(), VALUE_INT32);

    auto* clip = static_cast<CSequenceClipMaskTrack*>(SequenceTrack_Create(TRACK_CLIPMASK));
    // Mask and subject have track types of their own, and the setters check the type as well as
    // the kind of value. A mask track offered as the subject is refused, although it is a track.
    CSequenceBaseTrack* mask = SequenceTrack_Create(TRACK_CLIPMASK_MASK);
    CSequenceBaseTrack* subject = SequenceTrack_Create(TRACK_CLIPMASK_SUBJECT);
    Set(clip, "mask", TV::Object(mask));
    EXPECT_EQ(SetRaised(clip, "subject", TV::Object(mask)), "Attempting to set subject track to an invalid value");
    EXPECT_EQ(SetRaised(clip, "mask", TV::Real(3)), "Attempting to set mask track to an invalid value");
    // Neither refused write has stored anything, so the subject still reads as -1, which means
    // none.
    EXPECT_EQ(Real(clip, "subject"), -1);
    Set(clip, "subject", TV::Object(subject));
    EXPECT_EQ(Get(clip, "subject").get()->AsObject(), subject);
    EXPECT_EQ(Get(clip, "mask").get()->AsObject(), mask);

    CSequenceBaseTrack* real = SequenceTrack_Create(TRACK_REAL);
    Set(real, "interpolation", TV::Real(1));
    // Out of range, so 1 is kept and a warning is printed; no error is raised. The console is not
    // cleared earlier in this test, so the comparison below also shows that no earlier write gave
    // a warning.
    Set(real, "interpolation", TV::Real(4));
    EXPECT_EQ(Real(real, "interpolation"), 1);
    EXPECT_EQ(m_debug.GetText(), "Trying to set interpolation property of track to out-of-bounds value 4.000000\n");
    Set(real, "name", TV::String("rotation"));
    // The subtype follows from the name, so giving a real track a name also decides what its
    // subType reads as.
    EXPECT_EQ(Real(real, "subType"), double(SequenceTrack_SubTypeFor("rotation")));
}

TEST_F(SequenceProperties, TheInstanceHeadStaysInsideItsSequence)
{
    CSequence* sequence = Sequence_Create();
    sequence->m_length = 60;
    CSequenceInstance* instance = SequenceInstance_Create();
    // The instance refers to its sequence by table index, and the head's upper limit comes from
    // the length of whatever sequence is in that slot.
    instance->m_sequence = sequence->m_index;
    // The head is held between 0 and the length of 60, both ends included. Values that are not
    // finite go to 0, so positive infinity gives 0 and not 60.
    const struct {
        double value, expected;
    } heads[] = {{1000, 60}, {-3, 0}, {12.5, 12.5}, {kNaN, 0}, {INFINITY, 0}, {-INFINITY, 0}, {60, 60}};
    for (const auto& c : heads) {
        SCOPED_TRACE(c.value);
        // A value that no row expects, so the check below proves that setting the head also moves
        // the previous position to the same limited value.
        instance->m_previousHeadPosition = 99;
        Set(instance, "headPosition", TV::Real(c.value));
        EXPECT_EQ(Real(instance, "headPosition"), c.expected);
        EXPECT_EQ(instance->m_previousHeadPosition, float(c.expected));
    }
    // No sequence was made in slot 77, so there is no length to hold the head to, and 1000 is
    // stored as given.
    instance->m_sequence = 77;
    Set(instance, "headPosition", TV::Real(1000));
    EXPECT_EQ(Real(instance, "headPosition"), 1000) << "no sequence to limit it";

    // The sign of the value picks -1 or 1, and its size does not matter. The rows depend on their
    // order: 0 keeps the direction set before it, so it reads as -1 after -0.2 and as 1 after 3.
    const struct {
        double value, expected;
    } directions[] = {{-0.2, -1}, {0, -1}, {3, 1}, {0, 1}, {kNaN, 1}};
    for (const auto& c : directions) {
        SCOPED_TRACE(c.value);
        Set(instance, "headDirection", TV::Real(c.value));
        EXPECT_EQ(Real(instance, "headDirection"), c.expected);
    }
    Set(instance, "volume", TV::Real(0));
    EXPECT_EQ(Real(instance, "volume"), 0);
    // Stored with its sign; nothing holds it at 0 or above.
    Set(instance, "speedScale", TV::Real(-2));
    EXPECT_EQ(Real(instance, "speedScale"), -2);
    EXPECT_EQ(Real(instance, "paused"), 0);
    EXPECT_EQ(Real(instance, "elementID"), -1) << "no room";
}

TEST_F(SequenceProperties, AnInstanceTakesOnlyASequenceThatExists)
{
    CSequence* first = Sequence_Create();
    CSequence* second = Sequence_Create();
    CSequenceInstance* instance = SequenceInstance_Create();
    instance->m_sequence = first->m_index;
    EXPECT_EQ(Get(instance, "sequence").get()->AsObject(), first);

    // The rows run in order on one instance. The first four are refused and leave the first
    // sequence in place, the fifth moves to the second, and the last moves back. A sequence may be
    // given as an object or as its table index.
    const struct {
        TV value;
        const char* console;
        int32_t expected;
    } cases[] = {
        {TV::Object(nullptr), "sequence property - invalid sequence specified\n", first->m_index},
        {TV::Object(instance), "sequence property - specified object is not a sequence\n", first->m_index},
        {TV::Real(40), "sequence property - specified sequence does not exist\n", first->m_index},
        {TV::Real(-1), "sequence property - specified sequence does not exist\n", first->m_index},
        {TV::Real(second->m_index), "setting sequence ID 1!!!\n", second->m_index},
        // The line converts the value given, and an object converts to no number.
        {TV::Object(first), "setting sequence ID -2147483648!!!\n", first->m_index},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.console);
        m_debug.Clear();
        // Refused values are reported on the debug console and raise nothing, so a script goes on
        // with the sequence it had.
        EXPECT_EQ(SetRaised(instance, "sequence", c.value), "(no error)");
        EXPECT_EQ(m_debug.GetText(), c.console);
        EXPECT_EQ(instance->m_sequence, c.expected);
    }
    instance->m_sequence = 40;
    EXPECT_EQ(Real(instance, "sequence"), 40) << "an empty slot reads as its index";
}

// The reals an array value holds, in order.
std::vector<double> RealsOf(const TV& value)
{
    // As with Members, a null array gives an empty list.
    std::vector<double> reals;
    const RefDynamicArrayOfRValue* array = value.get()->AsArray();
    for (int32_t i = 0; array != nullptr && i < array->m_length; ++i) reals.push_back(array->m_items[i].AsReal());
    return reals;
}

// Takes any number of reals, so it can also build the arrays of wrong length that the setters must
// refuse.
TV RealArray(std::initializer_list<double> reals)
{
    TV array = TV::Make(VALUE_ARRAY, [](RValue& v) { v.pArray = Array_Create(); });
    for (double real : reals) {
        TV element = TV::Real(real);
        ArrayValue_Push(array.get(), element.get());
    }
    return array;
}

// The channel must be set before the key goes into a keyframe, because the setter files the key
// under the channel it has at that moment.
CTrackKeyBase* KeyOnChannel(KeyDataKind kind, int32_t channel)
{
    CTrackKeyBase* key = KeyData_Create(kind);
    key->m_channel = channel;
    return key;
}

TEST_F(SequenceProperties, AKeyframesChannelsAreReplacedWholeAndReadByChannel)
{
    CSequenceBaseTrack* track = SequenceTrack_Create(TRACK_REAL);
    CKeyframeStore* store = track->GetKeyframeStore();
    AddEmptyKeyframes(store, {0, 10});
    CKeyframe* keyframe = store->Keyframes()[0];
    CTrackKeyBase* three = KeyOnChannel(KeyDataKind::Real, 3);
    CTrackKeyBase* one = KeyOnChannel(KeyDataKind::Real, 1);

    // Given as 3, 1 and read back as 1, 3: reading the whole list sorts it by channel.
    Set(keyframe, "channels", Objects({three, one}));
    EXPECT_EQ(Members(Get(keyframe, "channels")), (std::vector<PTObjectBase*>{one, three})) << "sorted by channel";
    // Reading at an index goes by the slots of the channel map, without sorting. Entry 0 read this
    // way need not be entry 0 of the whole list.
    EXPECT_EQ(Get(keyframe, "channels", 0).get()->AsObject(), keyframe->Channels().First()) << "slot order";
    EXPECT_EQ(GetRaised(keyframe, "channels", 2), "trying to access index 2 from an array with 2 elements");

    // Two keys on one channel cannot both stay; the later one in the array wins, and the list ends
    // up with a single key.
    CTrackKeyBase* again = KeyOnChannel(KeyDataKind::Real, 3);
    Set(keyframe, "channels", Objects({three, again}));
    EXPECT_EQ(Members(Get(keyframe, "channels")), (std::vector<PTObjectBase*>{again})) << "the second of channel 3";

    // A key placed, then given another channel, stays where it was put.
    Set(again, "channel", TV::Real(7));
    EXPECT_EQ(keyframe->KeyAt(3), again);
    EXPECT_EQ(keyframe->KeyAt(7), nullptr);

    // The first entry is a good key and the second is a number, so the refusal must come before
    // anything is replaced.
    TV mixed = Objects({one});
    TV five = TV::Real(5);
    ArrayValue_Push(mixed.get(), five.get());
    // Three of these raise an error. The last, a plain number in place of an array, is ignored
    // without one. In each case the list set before stays as it was.
    const struct {
        TV value;
        int32_t index;
        const char* raised;
    } refused[] = {
        {std::move(mixed), ARRAY_INDEX_NONE, "Entry 1 in array passed to channels property is not an keyframe channel"},
        // A key of another kind would be read as what it is not.
        {Objects({one, KeyOnChannel(KeyDataKind::Colour, 2)}), ARRAY_INDEX_NONE,
         "Entry 1 in array passed to channels property is not an keyframe channel"},
        {Objects({one}), 0, "Can't currently set an individual element of the channels property"},
        {TV::Real(7), ARRAY_INDEX_NONE, "(no error)"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.raised);
        EXPECT_EQ(SetRaised(keyframe, "channels", c.value, c.index), c.raised);
        EXPECT_EQ(Members(Get(keyframe, "channels")), (std::vector<PTObjectBase*>{again})) << "unchanged";
    }

    // The frame moves; the keyframe keeps its place in the store.
    Set(keyframe, "frame", TV::Real(25));
    // Frame 25 lies past the other keyframe's 10, yet this one is still at place 0, so moving a
    // frame does not sort the store again.
    EXPECT_EQ(store->Keyframes()[0], keyframe);
    EXPECT_EQ(Real(keyframe, "frame"), 25);
    Set(keyframe, "stretch", TV::Real(1));
    EXPECT_EQ(Real(keyframe, "stretch"), 1);
    EXPECT_EQ(GetRaised(keyframe, "length", 0), kNotAnArray);

    // The store's own member is the same list.
    EXPECT_EQ(Members(Get(store, "keyframes")), (std::vector<PTObjectBase*>{keyframe, store->Keyframes()[1]}));
    // The list is replaced whole, so the keyframe left out of the array is no longer in the store.
    Set(store, "keyframes", Objects({store->Keyframes()[1]}));
    EXPECT_EQ(store->GetNumKeyframes(), 1);
}

TEST_F(SequenceProperties, AColourKeysColourAndACurveKeysCurve)
{
    CTrackKeyBase* colour = KeyData_Create(KeyDataKind::Colour);
    auto* colourKey = static_cast<CColorTrackKey*>(colour);
    // Read as reals from 0 to 1 with alpha first and then red. A new key is opaque white, so all
    // four are 1.
    EXPECT_EQ(RealsOf(Get(colour, "colour")), (std::vector<double>{1, 1, 1, 1}));
    // This curve goes into the curve table and has a slot index; the one made further down with
    // false stays outside the table. The key stores the two in different ways.
    CAnimCurve* tableCurve = MakeCurve({{{0, 0}, {1, 1}}}, true);
    Set(colour, "curve", TV::Object(tableCurve));
    EXPECT_EQ(Get(colour, "curve").get()->AsObject(), tableCurve);

    // The array starts with alpha. Its 0.5 times 255 is 127.5, cut to 127, which is 0x7F in the
    // top byte; red is 1 and fills the lowest byte with 0xFF.
    Set(colour, "colour", RealArray({0.5, 1, 0, 0}));
    EXPECT_EQ(colourKey->m_colour, 0x7F0000FFu) << "red 255, alpha 127";
    EXPECT_EQ(Real(colour, "curve"), -1) << "a colour removes the curve";
    // The key holds bytes, so the 0.5 written above reads back as 127/255, about 0.498.
    EXPECT_EQ(Real(colour, "color", 0), double(float(127.0 / 255.0))) << "index 0 is alpha";
    EXPECT_EQ(Real(colour, "color", 1), 1) << "index 1 is red";
    // Any real may come: a component far out of range or NaN still gives a byte.
    Set(colour, "colour", RealArray({1e30, kNaN, -1e30, 0.2}));
    // Red was given NaN and must come out as 0. The lowest byte is the one compared here.
    EXPECT_EQ(colourKey->m_colour & 0xFFu, 0u);
    Set(colour, "colour", TV::Real(0x40FF0010));
    EXPECT_EQ(colourKey->m_colour, 0x40FF0010u) << "a number is the colour word";

    // An array of three components is refused, and so is a write to a single component. Reading a
    // component at an index is allowed, within 0 to 3.
    const struct {
        TV value;
        int32_t index;
        const char* raised;
    } refused[] = {
        {RealArray({1, 1, 1}), ARRAY_INDEX_NONE, "Invalid array passed to color property"},
        {TV::Real(1), 0, kNotAnArray},
    };
    for (const auto& c : refused) EXPECT_EQ(SetRaised(colour, "color", c.value, c.index), c.raised);
    EXPECT_EQ(GetRaised(colour, "colour", 4), "trying to access index 4 from an array with 4 elements");
    EXPECT_EQ(GetRaised(colour, "colour", -1), "trying to access index -1 from an array with 4 elements");

    CTrackKeyBase* real = KeyData_Create(KeyDataKind::Real);
    auto* realKey = static_cast<CRealTrackKey*>(real);
    CAnimCurve* embedded = MakeCurve({{{0, 0}, {1, 1}}}, false);
    // A curve outside the table is held by the key itself, through m_embeddedCurve with
    // m_curveEmbedded set.
    Set(real, "curve", TV::Object(embedded));
    EXPECT_TRUE(realKey->m_curveEmbedded);
    EXPECT_EQ(realKey->m_embeddedCurve, embedded);
    EXPECT_EQ(Get(real, "curve").get()->AsObject(), embedded);
    Set(real, "curve", TV::Object(tableCurve));
    // A table curve is held by slot index instead. Taking one must clear the embedded pointer and
    // its flag, or the key would name two curves at once.
    EXPECT_FALSE(realKey->m_curveEmbedded);
    EXPECT_EQ(realKey->m_embeddedCurve, nullptr);
    EXPECT_EQ(realKey->m_curveIndex, tableCurve->m_slotIndex);
    // Value and curve shut each other out: writing the value puts the curve index back to -1.
    Set(real, "value", TV::Real(2.5));
    EXPECT_EQ(Real(real, "value"), 2.5);
    EXPECT_EQ(realKey->m_curveIndex, -1) << "a value removes the curve";
    // A number naming a filled slot of the curve table takes that curve.
    Set(real, "curve", TV::Real(tableCurve->m_slotIndex));
    EXPECT_EQ(Get(real, "curve").get()->AsObject(), tableCurve);
    // The next slot is empty, a string names no curve, and the last is an object of another class.
    // All three raise the same text, and the curve set before stays.
    for (const TV& value : {TV::Real(tableCurve->m_slotIndex + 1), TV::String("curve"), TV::Object(real)})
        EXPECT_EQ(SetRaised(real, "curve", value), "Invalid curve passed to curve property of keyframe channel");
    EXPECT_EQ(Get(real, "curve").get()->AsObject(), tableCurve) << "unchanged";
}

TEST_F(SequenceProperties, KeyDataOfEveryClassReadAndWriteTheirFields)
{
    CTrackKeyBase* text = KeyData_Create(KeyDataKind::Text);
    auto* textKey = static_cast<CTextTrackKey*>(text);
    // The lowest byte is the horizontal part and the next byte the vertical. Writing 0x1FF to the
    // vertical part keeps its low 8 bits, 0xFF, and leaves the horizontal 02 alone. The bits above
    // both are dropped, which gives 0xFF02.
    textKey->m_alignment = 0x12345602;
    Set(text, "alignmentV", TV::Real(0x1FF));
    EXPECT_EQ(textKey->m_alignment, 0xFF02);
    EXPECT_EQ(Get(text, "alignmentV").get()->Kind(), VALUE_INT32);
    EXPECT_EQ(Get(text, "alignmentV").get()->AsInt32(), 0xFF);
    // 0x301 is cut to its low byte, 1, while the vertical 0xFF stays, so the word becomes 0xFF01.
    Set(text, "alignmentH", TV::Real(0x301));
    EXPECT_EQ(Get(text, "alignmentH").get()->AsInt32(), 1);
    EXPECT_EQ(textKey->m_alignment, 0xFF01);
    EXPECT_STREQ(Get(text, "text").get()->AsString(), "");
    Set(text, "text", TV::String("hello"));
    EXPECT_STREQ(Get(text, "text").get()->AsString(), "hello");

    CTrackKeyBase* message = KeyData_Create(KeyDataKind::MessageEvent);
    // Unlike Objects, this takes values of any kind, so a number can be put among the strings to
    // test the refusal.
    const auto strings = [](std::initializer_list<TV> elements) {
        TV array = TV::Make(VALUE_ARRAY, [](RValue& v) { v.pArray = Array_Create(); });
        for (const TV& element : elements) ArrayValue_Push(array.get(), element.get());
        return array;
    };
    const TV names = strings({TV::String("go"), TV::String("stop")});
    Set(message, "events", names);
    EXPECT_STREQ(Get(message, "events", 1).get()->AsString(), "stop");
    EXPECT_EQ(GetRaised(message, "events", 2), "Trying to access entry 2 in an array with 2 elements");
    // Two good strings come before the number, yet the list compared at the end is still go and
    // stop, so nothing is stored until the whole array has passed.
    EXPECT_EQ(SetRaised(message, "events", strings({TV::String("a"), TV::String("b"), TV::Real(3)})),
              "Entry 2 in array passed to events property is not a string");
    EXPECT_EQ(SetRaised(message, "events", names, 0),
              "Can't currently set an individual element of the events property");
    EXPECT_EQ(static_cast<CMessageEventKey*>(message)->m_events, (std::vector<std::string>{"go", "stop"}));

    CSequence* sequence = Sequence_Create();
    CTrackKeyBase* nested = KeyData_Create(KeyDataKind::Sequence);
    EXPECT_EQ(Real(nested, "sequence"), -1);
    // Written as a table index but read back as the sequence object. An index with no sequence,
    // such as 9 here, raises an error, where an instance would just print to the console.
    Set(nested, "sequence", TV::Real(sequence->m_index));
    EXPECT_EQ(Get(nested, "sequence").get()->AsObject(), sequence);
    EXPECT_EQ(SetRaised(nested, "sequence", TV::Real(9)),
              "Invalid sequence passed to sequence property of keyframe channel");

    // Index fields drop the fraction, so 4.7 is stored as 4. A bool is not cut the same way: 0.8
    // counts as true and reads back as 1.
    const struct {
        KeyDataKind kind;
        const char* name;
        double value, expected;
    } fields[] = {
        {KeyDataKind::Audio, "soundIndex", 4.7, 4},      {KeyDataKind::Audio, "emitterIndex", 2, 2},
        {KeyDataKind::Audio, "playbackMode", 1, 1},      {KeyDataKind::Bool, "value", 0.8, 1},
        {KeyDataKind::Graphic, "spriteIndex", 3, 3},     {KeyDataKind::Instance, "objectIndex", 5, 5},
        {KeyDataKind::SpriteFrames, "imageIndex", 6, 6}, {KeyDataKind::Text, "wrap", 1, 1},
        {KeyDataKind::Text, "fontIndex", 2, 2},          {KeyDataKind::MomentEvent, "channel", 9, 9},
    };
    for (const auto& c : fields) {
        SCOPED_TRACE(c.name);
        // Each row gets a new key, so no row depends on what an earlier one wrote.
        CTrackKeyBase* key = KeyData_Create(c.kind);
        Set(key, c.name, TV::Real(c.value));
        EXPECT_EQ(Real(key, c.name), c.expected);
        EXPECT_EQ(GetRaised(key, c.name, 0), kNotAnArray);
    }
    CTrackKeyBase* string = KeyData_Create(KeyDataKind::String);
    Set(string, "value", TV::String("words"));
    EXPECT_STREQ(Get(string, "value").get()->AsString(), "words");
}

TEST_F(SequenceProperties, AnEvalNodesTransformColoursMatrixAndTypedRows)
{
    auto* node = new TrackEvalNode();
    Set(node, "posx", TV::Real(10));
    Set(node, "rotation", TV::Real(90));
    Matrix expected = Matrix_Identity();
    // Writing a part such as posx or rotation rebuilds the node's matrix at once. The parts not
    // written keep their defaults: 0 for y and the origin, and 1 for both scales.
    Sequence_BuildNodeMatrix(&expected, 10, 0, 1, 1, 90, 0, 0);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(node->m_matrix.m[i], expected.m[i]) << i;
    EXPECT_EQ(node->m_setMask, 0u) << "a transform part sets no bit";

    // The node keeps red at 0 and alpha at 3. Reading the whole property turns this round to alpha
    // first, but reading at an index uses the node's own order. Index 0 is therefore red here,
    // while on a colour key it is alpha.
    node->m_colourMultiply[0] = 0.25f;
    node->m_colourMultiply[3] = 0.5f;
    EXPECT_EQ(RealsOf(Get(node, "colormultiply")), (std::vector<double>{0.5, 0.25, 1, 1})) << "alpha first";
    EXPECT_EQ(Real(node, "colourmultiply", 0), 0.25) << "index 0 is red";
    // A number is taken as a colour word: the top byte 0x7F gives alpha 127/255, and the lowest
    // byte 0xFF gives red 1. Writing the whole colour also sets its bit in m_setMask.
    Set(node, "coloradd", TV::Real(0x7F0000FF));
    EXPECT_EQ(RealsOf(Get(node, "colouradd")), (std::vector<double>{float(127.0 / 255.0), 1, 0, 0}));
    EXPECT_EQ(node->m_colourMultiply[1], 1.0f) << "the multiply colour unchanged";
    EXPECT_EQ(node->m_setMask, kParameterColourAdd);
    // Components are kept as floats and not cut to bytes as in a colour key, so 0.1 reads back as
    // the nearest float to 0.1.
    Set(node, "colormultiply", RealArray({0.1, 0.2, 0.3, 0.4}));
    EXPECT_EQ(RealsOf(Get(node, "colormultiply")),
              (std::vector<double>{float(0.1), float(0.2), float(0.3), float(0.4)}));
    EXPECT_EQ(node->m_setMask, kParameterColourAdd | kParameterColourMultiply);
    // Cleared so that the check below can show that an indexed write adds no bit of its own.
    node->m_setMask = 0;
    Set(node, "colormultiply", TV::Real(0.75), 3);
    EXPECT_EQ(node->m_colourMultiply[3], 0.75f);
    EXPECT_EQ(node->m_setMask, 0u) << "one component sets no bit";

    // 15 is the last of the 16 elements. Unlike writing one colour component, writing one matrix
    // element does mark m_setMask.
    Set(node, "matrix", TV::Real(2), 15);
    EXPECT_EQ(node->m_matrix.m[15], 2.0f);
    EXPECT_EQ(node->m_setMask, 0xC100u);
    // That these two were given is recorded in m_flags.
    Set(node, "imageindex", TV::Real(3));
    Set(node, "imagespeed", TV::Real(2));
    EXPECT_EQ(node->m_flags, kNodeImageIndexGiven | kNodeImageSpeedGiven);

    // The messages name colorMultiply and colorAdd whichever spelling the script used. A refused
    // index starts with a capital "Trying" on a write and a small "trying" on a read, as the
    // checks after the loop show.
    const struct {
        const char* name;
        TV value;
        int32_t index;
        const char* raised;
    } refused[] = {
        {"matrix", RealArray({1, 2}), ARRAY_INDEX_NONE, "Invalid array passed to matrix property"},
        {"matrix", TV::Real(1), 16, "Trying to access index 16 from an array with 16 elements"},
        {"colormultiply", RealArray({1}), ARRAY_INDEX_NONE, "Invalid array passed to colorMultiply property"},
        {"colouradd", RealArray({1}), ARRAY_INDEX_NONE, "Invalid array passed to colorAdd property"},
        {"coloradd", TV::Real(1), -1, "Trying to access index -1 from an array with 4 elements"},
        {"gain", TV::Real(1), 0, kNotAnArray},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.raised);
        EXPECT_EQ(SetRaised(node, c.name, c.value, c.index), c.raised);
    }
    EXPECT_EQ(GetRaised(node, "matrix", 16), "trying to access index 16 from an array with 16 elements");
    EXPECT_EQ(GetRaised(node, "colormultiply", 4), "trying to access index 4 from an array with 4 elements");

    // Typed rows answer for their own track type only; a node without a track is no type.
    EXPECT_EQ(Real(node, "instanceID"), -4);
    EXPECT_EQ(Real(node, "spriteIndex"), -1);
    EXPECT_EQ(Real(node, "track"), -1);
    // The track's type decides which rows answer. With a graphic track spriteIndex reads the
    // stored 6, but frameSizeX still reads as -1 although m_kind holds 3.
    node->m_track = SequenceTrack_Create(TRACK_GRAPHIC);
    node->m_kind.spriteIndex = 6;
    node->m_kind.frameSizeX = 3;
    EXPECT_EQ(Real(node, "spriteIndex"), 6);
    EXPECT_EQ(Real(node, "frameSizeX"), -1);
    Set(node, "frameSizeX", TV::Real(40));
    EXPECT_EQ(node->m_kind.frameSizeX, 3.0f) << "written on a sprite track's node: ignored";
    EXPECT_EQ(Real(node, "instanceID"), -4);
    // On a text track the frame size and line spacing can be written, and each sets its bit. The
    // mask is cleared first so that the comparison shows these two bits and no others.
    node->m_track = SequenceTrack_Create(TRACK_TEXT);
    node->m_setMask = 0;
    Set(node, "frameSizeY", TV::Real(40));
    Set(node, "lineSpacing", TV::Real(2));
    EXPECT_EQ(Real(node, "frameSizeY"), 40);
    EXPECT_EQ(node->m_setMask, kParameterFrameSize | kParameterLineSpacing);

    auto* child = new TrackEvalNode();
    // Linked by hand in both directions, because activeTracks starts from m_firstChild while
    // parent reads m_parent. The top node has no parent and reads as -1.
    node->m_firstChild = child;
    child->m_parent = node;
    EXPECT_EQ(Members(Get(node, "activeTracks")), (std::vector<PTObjectBase*>{child}));
    EXPECT_EQ(Get(child, "parent").get()->AsObject(), node);
    EXPECT_EQ(Real(node, "parent"), -1);
}

} // namespace

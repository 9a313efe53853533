// After loading: event overrides and moment functions bound to method values, and the
// "Sequence" layer of a room that lists sequences.

#include "sequence/SequencePostLoad.h"

#include <gtest/gtest.h>

#include "SequenceTestSupport.h"
#include "core/RValue.h"
#include "layer/Layer.h"
#include "runner/world/Room.h"

namespace {

using SequencePostLoad = SequenceFixture;

// A bound member holds an object value, while an unbound one holds the real -1, so the kind is
// enough to tell them apart.
bool HoldsMethod(PTObjectBase* object, const char* member)
{
    const RValue* value = object->FindValueByName(member);
    return value != nullptr && value->Kind() == VALUE_OBJECT;
}

// Gives -999 when the member is missing or not a real, so that case cannot be mistaken for the -1
// of an unbound event.
double RealOf(PTObjectBase* object, const char* member)
{
    const RValue* value = object->FindValueByName(member);
    return value != nullptr && value->Kind() == VALUE_REAL ? value->AsReal() : -999.0;
}

// m_hasFunction marks a name still waiting to be bound; Sequence_PostLoad clears it once it has
// dealt with the name.
CMomentEventKey* Moment(const char* function, int32_t channel)
{
    auto* key = new CMomentEventKey();
    key->m_channel = channel;
    key->m_function = function;
    key->m_hasFunction = true;
    return key;
}

TEST_F(SequencePostLoad, EventsAndTheFirstMomentChannelAreBound)
{
    int32_t abs = -1;
    // Sequence events carry a function index, so it is looked up here. Moment keys carry the name
    // and leave the lookup to Sequence_PostLoad.
    ASSERT_TRUE(Code_Function_Find("abs", &abs));
    CSequence* sequence = Sequence_Create();
    // Events not listed here, such as event_create, must keep their -1.
    sequence->m_eventFunctions = {{3, abs}, {9, abs}};
    auto map = KeyChannelMap_Create();
    CMomentEventKey* first = Moment("abs", 0);
    CMomentEventKey* second = Moment("abs", 1);
    map->Insert(0, first);
    map->Insert(1, second);
    ASSERT_TRUE(sequence->m_momentEvents->AddKeyframe(5, 0, false, false, map));
    auto unknownMap = OneKey(Moment("no_such_function", 0));
    ASSERT_TRUE(sequence->m_momentEvents->AddKeyframe(6, 0, false, false, unknownMap));
    CMomentEventKey* unknown = static_cast<CMomentEventKey*>(sequence->m_momentEvents->Keyframes()[1]->FirstKey());

    ASSERT_TRUE(Sequence_PostLoad());
    EXPECT_TRUE(HoldsMethod(sequence, "event_step"));
    EXPECT_EQ(RealOf(sequence, "event_create"), -1.0);
    auto* bound = static_cast<CMomentEventKey*>(sequence->m_momentEvents->Keyframes()[0]->FirstKey());
    // Which channel comes first depends on the map's own order, so the test asks the keyframe and
    // treats the other key as the unbound one.
    CMomentEventKey* other = bound == first ? second : first;
    EXPECT_TRUE(HoldsMethod(bound, "event"));
    EXPECT_EQ(RealOf(other, "event"), -1.0) << "only the first channel in table order binds";
    EXPECT_TRUE(other->m_hasFunction);
    EXPECT_FALSE(bound->m_hasFunction) << "a bound name is let go of";
    EXPECT_EQ(RealOf(unknown, "event"), -1.0);
    EXPECT_FALSE(unknown->m_hasFunction) << "an unknown name is let go of too";
}

TEST_F(SequencePostLoad, ARoomListingSequencesGetsOneSequenceLayer)
{
    Layers_Reset();
    // Fills slots 0 to 5, so of the list {5, -1, 9} just 5 names a sequence and the layer gets one
    // element.
    for (int i = 0; i < 6; ++i) Sequence_Create();
    CRoom room;
    Sequence_AddRoomSequenceLayer(&room, {5, -1, 9});
    const RoomLayers* layers = Room_Layers(&room);
    ASSERT_NE(layers, nullptr);
    ASSERT_NE(layers->first, nullptr);
    EXPECT_EQ(layers->first->next, nullptr);
    EXPECT_EQ(layers->first->name, "Sequence");
    EXPECT_EQ(layers->first->depth, 0);
    const CLayerElement* element = layers->first->first;
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->next, nullptr);
    EXPECT_EQ(element->kind, kLayerElementSequence);
    EXPECT_EQ(element->sequence.sequence, 5);
    // The element names its sequence but has no instance yet.
    EXPECT_EQ(element->sequence.sequenceInstance, -1);

    CRoom none;
    Sequence_AddRoomSequenceLayer(&none, {});
    const RoomLayers* noLayers = Room_LayersIfAny(&none);
    // An empty list adds no layer. The room may have no layer record at all, or an empty one; both
    // will do.
    EXPECT_TRUE(noLayers == nullptr || noLayers->first == nullptr);
    Layers_Reset();
}

} // namespace

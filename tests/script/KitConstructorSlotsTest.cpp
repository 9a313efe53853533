// Members a constructor makes keep their places: from its second struct on, each member it makes
// lies in the map's block, in the slot of the order it was made in, so the kit's name hints find
// it on every struct of that constructor. What scripts see stays as a struct whose members were
// made one by one without it: their order, their text, what survives a removal and a collection.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KitTestSupport.h"
#include "core/Array.h"
#include "core/VariableMap.h"
#include "core/VariableNames.h"

using namespace twl;
using namespace kit_tests;

namespace {

TWL_NAME(slot_m0);
TWL_NAME(slot_m1);
TWL_NAME(slot_m2);
TWL_NAME(slot_m3);
TWL_NAME(slot_m4);
TWL_NAME(slot_m5);
TWL_NAME(slot_m6);
TWL_NAME(slot_m7);
TWL_NAME(slot_m8);
TWL_NAME(slot_m9);
TWL_NAME(slot_m10);
TWL_NAME(slot_m11);

TWL_FUNCTION(variable_struct_get_names);
TWL_FUNCTION(variable_struct_remove);

// Twelve members, more than a map's block holds unasked, made in this order.
const Name* const kMembers[] = {&n_slot_m0, &n_slot_m1, &n_slot_m2, &n_slot_m3, &n_slot_m4,  &n_slot_m5,
                                &n_slot_m6, &n_slot_m7, &n_slot_m8, &n_slot_m9, &n_slot_m10, &n_slot_m11};

} // namespace

// function SlotTwelve(base, count = 12) constructor: members m0, m1, ... (count of them), each
// k + base / 100
TWL_CONSTRUCTOR(SlotTwelve)
{
    const int32_t count = frame.ArgCount() > 1 ? frame.Arg(1).ToInt32() : 12;
    for (int32_t k = 0; k < count; ++k) Set(self, *kMembers[k], Real(k) + frame.Arg(0) / Real(100));
    return Undefined();
}

// function SlotMany(count, reserve) constructor: room for reserve members, then members w0, w1,
// ... (count of them), each k
TWL_CONSTRUCTOR(SlotMany)
{
    ReserveMembers(self, frame.Arg(1).ToInt32());
    const int32_t count = frame.Arg(0).ToInt32();
    for (int32_t k = 0; k < count; ++k) SetByName(self, String(("w" + std::to_string(k)).c_str()), Real(k));
    return Undefined();
}

namespace {

using KitConstructorSlots = KitFixture;

// The same members made one by one in a plain struct, as the struct a constructor builds without
// slots set aside would hold them.
Value PlainStructOf(int32_t count, double base)
{
    RValue made;
    RValue_MakeUndefined(&made);
    JS_CreateObject(&made);
    const Value plain = Object(made.pObj);
    for (int32_t k = 0; k < count; ++k) Set(plain, *kMembers[k], Real(k) + Real(base) / Real(100));
    return plain;
}

std::vector<int32_t> SlotsOf(const Value& object, int32_t count)
{
    std::vector<int32_t> slots;
    const VariableMap* map = object.Raw()->AsObject()->m_variables;
    for (int32_t k = 0; k < count; ++k) {
        RValue** field = VariableMap_Find(map, kMembers[k]->Id());
        slots.push_back(field ? VariableMap_SlotOf(map, *field) : -2);
    }
    return slots;
}

std::vector<std::string> NamesOf(const Value& object)
{
    const Value names = twl::Call(f_variable_struct_get_names, nullptr, nullptr, object);
    std::vector<std::string> texts;
    for (int32_t i = 0; i < Array_Length(names.Raw()->AsArray()); ++i) texts.push_back(names.At(i).ToText());
    return texts;
}

// What scripts see of a struct: its members' names in order, and its text.
void ExpectSeenAlike(const Value& made, const Value& plain)
{
    EXPECT_EQ(NamesOf(made), NamesOf(plain));
    for (const Name* name : kMembers)
        EXPECT_TRUE(GetByName(made, String(name->Text())) == GetByName(plain, String(name->Text()))) << name->Text();
}

std::vector<int32_t> InOrder(int32_t count)
{
    std::vector<int32_t> slots;
    for (int32_t k = 0; k < count; ++k) slots.push_back(k);
    return slots;
}

TEST_F(KitConstructorSlots, AConstructorsMembersLieInTheSlotsOfTheOrderTheyWereMadeIn)
{
    PTObjectBase* caller = NewStruct();
    const Value first = New(twl_Script_SlotTwelve, caller, nullptr, Real(1));
    EXPECT_EQ(SlotsOf(first, 12), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, -1, -1, -1, -1, -1, -1}))
        << "the first struct: six in the block, the rest in pooled nodes";
    ExpectSeenAlike(first, PlainStructOf(12, 1));
    for (int i = 2; i < 5; ++i) {
        SCOPED_TRACE(i);
        const Value made = New(twl_Script_SlotTwelve, caller, nullptr, Real(1));
        EXPECT_EQ(SlotsOf(made, 12), InOrder(12));
        ExpectSeenAlike(made, PlainStructOf(12, 1));
        EXPECT_EQ(made.ToText(), first.ToText()) << "its text is the text of a struct made without the slots";
    }
}

// The slots follow what the constructor made last; whatever it makes, scripts see it alike.
TEST_F(KitConstructorSlots, WhatScriptsSeeStaysWhateverTheConstructorMadeLastTime)
{
    PTObjectBase* caller = NewStruct();
    struct Case {
        const char* what;
        int32_t members;
    };
    const Case kCases[] = {
        {"twelve", 12}, {"twelve again", 12}, {"fewer than last time", 4},
        {"more than last time", 12}, {"nine", 9}, {"the block's own six", 6},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const Value made = New(twl_Script_SlotTwelve, caller, nullptr, Real(3), Real(c.members));
        const Value plain = PlainStructOf(c.members, 3);
        ExpectSeenAlike(made, plain);
        // A member removed and made again goes last, as on the plain struct.
        for (const Value* object : {&made, &plain}) {
            twl::Call(f_variable_struct_remove, nullptr, nullptr, *object, "slot_m2"_s);
            Set(*object, n_slot_m2, Real(-1));
            Set(*object, n_slot_m11, Real(-11));
        }
        ExpectSeenAlike(made, plain);
    }
}

// Many members, and members the constructor makes room for but makes only after it returns: from
// the second struct on, every one of them lies in the block in the order it was made, and scripts
// see the struct as one made member by member.
TEST_F(KitConstructorSlots, AConstructorsReservationAndManyMembersKeepTheirSlots)
{
    PTObjectBase* caller = NewStruct();
    const auto nameOf = [](int32_t k) { return "w" + std::to_string(k); };
    struct Case {
        const char* what;
        int32_t made;     // by the constructor
        int32_t reserved; // by the constructor, for members made after it returned
        int32_t after;
    };
    const Case kCases[] = {
        {"more than 64 made", 100, 0, 0},
        {"room for members made later", 20, 31, 11},
        {"room past 64 for members made later", 80, 91, 11},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            const Value made = New(twl_Script_SlotMany, caller, nullptr, Real(c.made), Real(c.reserved));
            RValue plainValue;
            RValue_MakeUndefined(&plainValue);
            JS_CreateObject(&plainValue);
            const Value plain = Object(plainValue.pObj);
            const int32_t total = c.made + c.after;
            for (int32_t k = 0; k < total; ++k) {
                if (k >= c.made) SetByName(made, String(nameOf(k).c_str()), Real(k));
                SetByName(plain, String(nameOf(k).c_str()), Real(k));
            }
            EXPECT_EQ(NamesOf(made), NamesOf(plain));
            int32_t wrongValues = 0;
            for (int32_t k = 0; k < total; ++k) {
                const Value name = String(nameOf(k).c_str());
                if (!(GetByName(made, name) == GetByName(plain, name))) ++wrongValues;
            }
            EXPECT_EQ(wrongValues, 0);
            if (round == 0) continue;
            const VariableMap* map = made.Raw()->AsObject()->m_variables;
            int32_t outOfPlace = 0;
            for (int32_t k = 0; k < total; ++k) {
                RValue** field = VariableMap_Find(map, Code_Variable_FindOrAdd(nameOf(k).c_str()));
                if (!field || VariableMap_SlotOf(map, *field) != k) ++outOfPlace;
            }
            EXPECT_EQ(outOfPlace, 0) << "members not in the slot of the order they were made in";
        }
    }
}

} // namespace

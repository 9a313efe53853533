// The built-in variable table, the name maps, and the variable ids of named variables, globals
// and link names; the code-locals table read from data file bytes.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ValueTestSupport.h"
#include "core/BuiltinVariables.h"
#include "core/NameHash.h"
#include "core/VariableNames.h"
#include "platform/MessageBox.h"

namespace {

using TV = TestValue;

// Values are kept per self pointer and not per variable, so every variable whose row uses
// GetStored and SetStored reads and writes the same number for one instance.
std::map<PTObjectBase*, double> s_store;

// Ignores the array index. Looking up a self that was never stored adds it with 0, so the getter
// succeeds with 0 instead of failing.
bool GetStored(PTObjectBase* self, int32_t, RValue* result)
{
    RValue_MakeReal(result, s_store[self]);
    return true;
}

// Takes val without looking at the value's kind, so tests must pass a real.
bool SetStored(PTObjectBase* self, int32_t, RValue* value)
{
    s_store[self] = value->val;
    return true;
}

// Leaves result untouched, so whatever a test finds in it after the call was put there by
// GetBuiltinVariable before the getter ran.
bool GetFails(PTObjectBase*, int32_t, RValue*)
{
    return false;
}

// Built-in variables live for the run; each test starts and ends with an empty table. Named ids
// are never removed, so tests use names nobody else uses.
class VariableTableTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Freeing first makes ids start at 0 again; the tests count on this when they name
        // positions such as 0, 1 and 2 directly.
        BuiltinVariables_Free();
        s_store.clear();
    }
    void TearDown() override
    {
        BuiltinVariables_Free();
        // The handler outlives the test that set it, so it is cleared here or a later test's
        // messages would still go to it.
        MessageBox_SetHandler(nullptr);
    }

    // n names whose hashes share their home position in a map of 128 entries.
    static std::vector<std::string> NamesWithOneHome(size_t n)
    {
        std::vector<std::string> names;
        // A map of 128 entries takes the low seven bits of the hash as the home index, hence the
        // mask of 127.
        const uint32_t home = NameHash_Hash("vt_collide_0") & 127u;
        // Only the number of names found ends the loop. The first candidate is the one home was
        // taken from, so it matches itself; the later ones are kept only when their low bits
        // agree.
        for (int i = 0; names.size() < n; ++i) {
            std::string name = "vt_collide_" + std::to_string(i);
            if ((NameHash_Hash(name.c_str()) & 127u) == home) names.push_back(name);
        }
        return names;
    }
};

// With five names on one home index, at most one can sit there. The other four are found only if
// the lookup goes on past entries that hold a different key.
TEST_F(VariableTableTest, NamesWhoseHashesCollideAreAllFound)
{
    NameHashMap map;
    NameHash_Init(&map);
    const std::vector<std::string> names = NamesWithOneHome(5);
    // The map keeps the key pointer it is given, so the strings in names must stay alive and
    // unmoved until the last lookup.
    for (size_t i = 0; i < names.size(); ++i) BuiltinVariableHash_Insert(&map, names[i].c_str(), uint32_t(i));
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const uint32_t* value = NameHash_Find(&map, names[i].c_str());
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(*value, i);
    }
    EXPECT_EQ(NameHash_Find(&map, "vt_absent"), nullptr);
    // The empty text hashes to 0, the mark of an empty entry; it must still be a key.
    BuiltinVariableHash_Insert(&map, "", 99);
    ASSERT_NE(NameHash_Find(&map, ""), nullptr);
    EXPECT_EQ(*NameHash_Find(&map, ""), 99u);
    NameHash_Free(&map);
}

// The threshold for 128 entries is six tenths truncated: 76.8 becomes 76. The 77th name takes the
// count past it, but the check comes before an insertion, so only the 78th finds 77 > 76 and
// doubles the map to 256.
TEST_F(VariableTableTest, TheSeventyEighthNameDoublesTheMapAndEveryNameStaysFound)
{
    NameHashMap map;
    NameHash_Init(&map);
    std::vector<std::string> names;
    // All names are built before the first insertion. Growing the vector later would move the
    // strings, and the characters of short ones with them, leaving the map with dangling keys.
    for (int i = 0; i < 78; ++i) names.push_back("vt_grow_" + std::to_string(i));
    for (int i = 0; i < 77; ++i) BuiltinVariableHash_Insert(&map, names[size_t(i)].c_str(), uint32_t(i));
    EXPECT_EQ(map.capacity, 128u);
    EXPECT_EQ(map.growThreshold, 76u);
    BuiltinVariableHash_Insert(&map, names[77].c_str(), 77);
    EXPECT_EQ(map.capacity, 256u);
    EXPECT_EQ(map.count, 78u);
    for (int i = 0; i < 78; ++i) {
        const uint32_t* value = NameHash_Find(&map, names[size_t(i)].c_str());
        ASSERT_NE(value, nullptr) << names[size_t(i)];
        EXPECT_EQ(*value, uint32_t(i));
    }
    NameHash_Free(&map);
}

TEST_F(VariableTableTest, InsertingAnEqualKeyReplacesItsValueThroughTheFreeHook)
{
    // Static because the hook is a plain function pointer: a lambda converted to one cannot
    // capture a local. Being static it survives a repeated run of the test, so it is cleared
    // first.
    static std::vector<uint32_t> s_freed;
    s_freed.clear();
    NameHashMap map;
    NameHash_Init(&map);
    map.freeHook = [](NameHashEntry* entry) { s_freed.push_back(entry->value); };
    // Equal text at another address than the literal, which lets the last check tell which of the
    // two key pointers the entry holds.
    const std::string again = "vt_same";
    BuiltinVariableHash_Insert(&map, "vt_same", 1);
    BuiltinVariableHash_Insert(&map, again.c_str(), 2);
    EXPECT_EQ(map.count, 1u);
    EXPECT_EQ(*NameHash_Find(&map, "vt_same"), 2u);
    // The hook is handed the entry while it still holds the old value, so it records 1 and not 2.
    EXPECT_EQ(s_freed, std::vector<uint32_t>{1});
    // Looking the entry up by its value shows that the replacement took over the new key pointer
    // as well, so the second string is the one that must outlive the entry.
    EXPECT_EQ(NameHash_FindValue(&map, 2)->key, again.c_str());
    NameHash_Free(&map);
}

// Ids follow the order of adding: vt_x is 0, vt_id is 1 and vt_room is 2. Ending the instance
// group after the first table fixes the instance count at 2, which makes id 2 a global.
TEST_F(VariableTableTest, BuiltinsAreFoundByNameReadThroughGettersAndWrittenOnlyWithASetter)
{
    static const BuiltinVariableRow kInstanceRows[] = {
        {"vt_x", GetStored, SetStored, 0},
        {"vt_id", GetStored, nullptr, 0},
    };
    static const BuiltinVariableRow kGlobalRows[] = {
        {"vt_room", GetFails, nullptr, 0},
    };
    BuiltinVariable_AddTable(kInstanceRows);
    EXPECT_EQ(BuiltinVariable_InstanceCount(), 2) << "every entry counts as an instance one until the group ends";
    BuiltinVariable_EndInstanceGroup();
    BuiltinVariable_AddTable(kGlobalRows);

    EXPECT_EQ(FindBuiltinVariable("vt_x"), 0);
    EXPECT_EQ(FindBuiltinVariable("vt_room"), 2);
    EXPECT_EQ(FindBuiltinVariable("vt_nothing"), -1);
    EXPECT_TRUE(BuiltinVariable_Entry(0)->canSet);
    EXPECT_FALSE(BuiltinVariable_Entry(1)->canSet);
    EXPECT_EQ(BuiltinVariable_InstanceCount(), 2);
    EXPECT_TRUE(BuiltinVariable_IsInstance(1));
    EXPECT_FALSE(BuiltinVariable_IsInstance(2)) << "a global is never an instance variable";

    // Any address will do as an instance here, because GetStored and SetStored use the pointer
    // only as a map key and never read through it.
    PTObjectBase* self = reinterpret_cast<PTObjectBase*>(&s_store);
    TV value = TV::Real(4.5);
    EXPECT_TRUE(SetBuiltinVariable(self, 0, ARRAY_INDEX_NONE, value.get()));
    EXPECT_FALSE(SetBuiltinVariable(self, 1, ARRAY_INDEX_NONE, value.get()));
    // Starts as a string so that the read has to replace a value of another kind.
    TV result = TV::String("old");
    // Id 1 has no setter, yet it reads the 4.5 written through id 0, since both rows share the
    // number stored for self.
    EXPECT_TRUE(GetBuiltinVariable(self, 1, ARRAY_INDEX_NONE, result.get()));
    EXPECT_SAME_VALUE(result.get(), TV::Real(4.5).get());
    // Before this call result holds 4.5 and GetFails writes nothing, so an unset result can only
    // come from the clearing done ahead of the getter.
    EXPECT_FALSE(GetBuiltinVariable(self, 2, ARRAY_INDEX_NONE, result.get()));
    EXPECT_EQ(result.get()->Kind(), VALUE_UNSET) << "the result is unset before the getter runs";
    EXPECT_FALSE(GetBuiltinVariable(self, 10000, ARRAY_INDEX_NONE, result.get()));
    // Id 3 is the first one after the three entries added, the nearest id that must be refused;
    // 10000 is far past the table.
    EXPECT_FALSE(GetBuiltinVariable(self, 3, ARRAY_INDEX_NONE, result.get()));

    EXPECT_STREQ(BuiltinVariable_GetName(2), "vt_room");
    EXPECT_STREQ(BuiltinVariable_GetName(3), "<unknown built-in variable>");
    EXPECT_STREQ(BuiltinVariable_GetName(-1), "<unknown built-in variable>");
}

// A row's float field is kept by the entry's id for compiled code's reads, and goes with the
// table; a variable added without a row has none, whatever the id held before.
TEST_F(VariableTableTest, FloatFieldsFollowTheirRowsAndGoWithTheTable)
{
    // The fifth member is the float field. The second row leaves it out, so it is initialized to
    // 0, which reads as having no field.
    BuiltinVariableRow rows[] = {
        {"vt_field", GetStored, SetStored, 0, 24},
        {"vt_getter", GetStored, nullptr, 0},
    };
    BuiltinVariable_AddTable(rows);
    EXPECT_EQ(BuiltinVariable_FloatField(0), 24);
    EXPECT_EQ(BuiltinVariable_FloatField(1), 0);
    EXPECT_EQ(BuiltinVariable_FloatField(2), 0) << "past the table";
    EXPECT_EQ(BuiltinVariable_FloatField(-5), 0);
    EXPECT_EQ(BuiltinVariable_FloatField(BUILTIN_VARIABLE_CAPACITY + 3), 0);
    BuiltinVariables_Free();
    EXPECT_EQ(BuiltinVariable_FloatField(0), 0);
    // The emptied table gives this variable id 0 again, the id that held 24 before, so a field
    // left behind would show up here.
    AddBuiltinVariable("vt_plain", GetStored, nullptr, 0);
    EXPECT_EQ(BuiltinVariable_FloatField(0), 0);
}

TEST_F(VariableTableTest, TheFiveHundredAndFirstBuiltinIsRefusedWithAMessage)
{
    // Static so that the handler, a lambda without captures, can write to it.
    static std::string s_shown;
    s_shown.clear();
    MessageBox_SetHandler([](MessageBoxKind, const char*, const char* text, const MessageBoxButton*, int) {
        s_shown = text;
        return 0;
    });
    std::vector<std::string> names;
    // Builds all 501 names, numbered 0 to 500, before any is added, so the pointers handed over
    // are not invalidated by the vector growing.
    for (int i = 0; i < 501; ++i) names.push_back("vt_many_" + std::to_string(i));
    for (const std::string& name : names) AddBuiltinVariable(name.c_str(), GetStored, nullptr, 0);
    EXPECT_EQ(BuiltinVariable_Count(), 500);
    EXPECT_EQ(s_shown, "INTERNAL ERROR: Adding too many variables");
    EXPECT_EQ(FindBuiltinVariable("vt_many_499"), 499);
    EXPECT_EQ(FindBuiltinVariable("vt_many_500"), -1);
}

TEST_F(VariableTableTest, NamedIdsStartAtOneHundredThousandAndBuiltinNamesKeepTheirPositions)
{
    // Six names fill positions 0 to 5, which puts vt_speed at 5.
    for (const char* name : {"vt_b0", "vt_b1", "vt_b2", "vt_b3", "vt_b4", "vt_speed"})
        AddBuiltinVariable(name, GetStored, nullptr, 0);
    EXPECT_EQ(Code_Variable_FindOrAdd("vt_speed"), 5);
    EXPECT_STREQ(Code_Variable_GetName(nullptr, 5), "vt_speed");

    // Named ids pile up over the whole run, so the exact number depends on the tests that ran
    // before; only the lower bound and the step to the next name can be checked.
    const int32_t first = Code_Variable_FindOrAdd("vt_named_first");
    EXPECT_GE(first, VARIABLE_ID_FIRST_NAMED);
    EXPECT_EQ(Code_Variable_FindOrAdd("vt_named_second"), first + 1) << "the next free slot";
    EXPECT_EQ(Code_Variable_FindOrAdd("vt_named_first"), first);
    EXPECT_EQ(Code_Variable_Find(nullptr, "vt_named_first"), first);
    EXPECT_EQ(Code_Variable_FindInstance("vt_named_second"), first + 1);
    // Finding does not add: an unknown name gives -1 here, where Code_Variable_FindOrAdd would
    // give it an id.
    EXPECT_EQ(Code_Variable_Find(nullptr, "vt_never_named"), -1);
    EXPECT_STREQ(Code_Variable_GetName(nullptr, first), "vt_named_first");
    EXPECT_STREQ(Code_Variable_GetName(nullptr, 999999), "<unknown variable>");

    Code_Variable_AddFixed("vt_fixed", 123456);
    EXPECT_EQ(Code_Variable_Find(nullptr, "vt_fixed"), 123456);
    EXPECT_STREQ(Code_Variable_GetName(nullptr, 123456), "vt_fixed");

    struct Case {
        int32_t kind;
        const char* name;
        int32_t id;
    };
    // The same name gets different answers by kind: kind 3 finds the built-in at 5 but not the
    // named variable, while kinds 0 and 4 find the named one.
    const Case debugger[] = {
        {3, "vt_speed", 5},        {0, "vt_named_first", first}, {4, "vt_named_first", first},
        {3, "vt_named_first", -1}, {1, "vt_never_named", -1},
    };
    for (const Case& c : debugger)
        EXPECT_EQ(Code_Variable_FindForDebugger(c.name, c.kind), c.id) << c.name << " kind " << c.kind;
}

TEST_F(VariableTableTest, AStringKeepsTheIdItsNameWasFoundUnderForOneGeneration)
{
    AddBuiltinVariable("vt_held_builtin", GetStored, nullptr, 0);
    const int32_t named = Code_Variable_FindOrAdd("vt_held_named");
    const TV named1 = TV::String("vt_held_named");
    const TV named2 = TV::String("vt_held_named");
    const TV builtin = TV::String("vt_held_builtin");
    // Asked about before any variable has this name, so that the later lookup shows a "nobody"
    // answer is not kept once the name gets an id.
    const TV late = TV::String("vt_held_late");
    struct Case {
        const char* what;
        const TV* name;
        int32_t id;
    };
    const TV empty = TV::String("");
    const TV none = TV::NullString();
    const TV number = TV::Real(100000);
    // The order matters: the second case asks the same holder again, after the first has let it
    // keep its id. The number equals a possible variable id, yet it is not taken for one.
    const Case cases[] = {
        {"a named variable", &named1, named},
        {"asked again, from the holder", &named1, named},
        {"another holder of the text", &named2, named},
        {"a built-in's name is the caller's to find", &builtin, -1},
        {"a name nobody uses", &late, VARIABLE_HELD_NOBODY},
        {"the empty text", &empty, -1},
        {"a holder without text", &none, -1},
        {"a number", &number, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Code_Variable_FindHeld(c.name->get()), c.id);
    }
    const int32_t lateId = Code_Variable_FindOrAdd("vt_held_late");
    EXPECT_EQ(Code_Variable_FindHeld(late.get()), lateId) << "a name given a variable after it was asked";

    // The registry made anew numbers the names again: what the holders kept is not trusted.
    Code_Variable_Init(0, 0);
    // Fillers use up every id up to and including the old one. If named was 100003, four fillers
    // take 100000 to 100003, and the two names below get 100004 and 100005.
    for (int32_t id = VARIABLE_ID_FIRST_NAMED; id <= named; ++id)
        Code_Variable_FindOrAdd(("vt_held_filler_" + std::to_string(id)).c_str());
    const int32_t first = Code_Variable_FindOrAdd("vt_held_late");
    const int32_t second = Code_Variable_FindOrAdd("vt_held_named");
    // If the name had its old id again, an outdated id kept by the holder would pass the next
    // check unnoticed.
    ASSERT_GT(second, named);
    EXPECT_EQ(Code_Variable_FindHeld(named1.get()), second);
    EXPECT_EQ(Code_Variable_FindHeld(late.get()), first);

    // A built-in variable of the name comes first, as the by-name built-ins look built-ins up first.
    AddBuiltinVariable("vt_held_named", GetStored, nullptr, 0);
    // The holder was answered with second just above, and the name still has that id; the new
    // built-in must win over both.
    EXPECT_EQ(Code_Variable_FindHeld(named1.get()), -1);
}

TEST_F(VariableTableTest, AGlobalIsAlwaysKnownByItsNamedIdNeverByABareSlot)
{
    AddBuiltinVariable("vt_lives", GetStored, SetStored, 0);
    const int32_t id = Code_Variable_FindOrAddGlobal("vt_global_score");
    ASSERT_GE(id, VARIABLE_ID_FIRST_NAMED);
    Code_Variable_AddGlobalName("vt_global_score", id);
    // Global names are indexed by slot, the id less the first named id: id 100007 would be slot 7.
    // The count must therefore be at least the slot plus one.
    EXPECT_STREQ(Code_Variable_GlobalName(id - VARIABLE_ID_FIRST_NAMED), "vt_global_score");
    EXPECT_GE(Code_Variable_GlobalCount(), id - VARIABLE_ID_FIRST_NAMED + 1);

    // A second link to the same global: the original layout answered with its slot here.
    EXPECT_EQ(Code_Variable_FindOrAddGlobal("vt_global_score"), id);
    EXPECT_EQ(Code_Variable_FindOrAddGlobal("vt_lives"), 0) << "a built-in keeps its position";
    Code_Variable_AddGlobalName("vt_lives", 0);
    // Slot 0 may be empty or hold a global from an earlier test, so either is accepted as long as
    // it is not the built-in at position 0.
    const char* slotZero = Code_Variable_GlobalName(0);
    EXPECT_TRUE(slotZero == nullptr || std::strcmp(slotZero, "vt_lives") != 0) << "built-ins have no global slot";
}

TEST_F(VariableTableTest, LinkNamesAreAppendedOnceAndNameIdsInTheOlderLayout)
{
    AddBuiltinVariable("vt_depth", GetStored, SetStored, 0);
    EXPECT_EQ(Code_Variable_FindBuiltIn("vt_depth"), 0);
    const int32_t id = Code_Variable_FindBuiltIn("vt_link_a");
    EXPECT_GE(id, VARIABLE_ID_FIRST_NAMED);
    EXPECT_EQ(Code_Variable_FindBuiltIn("vt_link_a"), id);
    // The layout is a global switch that the fixture does not reset, so it has to be turned off
    // again below. The checks between are EXPECTs, which let the test run on to that line even
    // when they fail.
    Code_Variable_SetOldLayout(true);
    EXPECT_STREQ(Code_Variable_GetName(nullptr, id), "vt_link_a");
    EXPECT_STREQ(Code_Variable_GetName(nullptr, id + 1000), "<unknown variable>");
    Code_Variable_SetOldLayout(false);
}

// Little-endian u32s and texts laid out as a data file image.
class ImageBuilder {
public:
    // Shifts the bytes out lowest first, so the image is the same on any host: 2 becomes 02 00 00
    // 00. Returns the offset of the first byte.
    size_t U32(uint32_t v)
    {
        const size_t at = bytes.size();
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
        return at;
    }
    // Copies the terminator too and returns the offset from the start of the image, the form in
    // which the table refers to names.
    uint32_t Text(const char* text)
    {
        const size_t at = bytes.size();
        bytes.insert(bytes.end(), text, text + std::strlen(text) + 1);
        return uint32_t(at);
    }
    std::vector<uint8_t> bytes;
};

TEST_F(VariableTableTest, LocalsTablesAreReadAndACorruptOneChangesNothing)
{
    ImageBuilder image;
    image.U32(0xDEADBEEF); // offset 0 means "no name", so names start later
    const uint32_t code = image.Text("twl_Script_walk");
    const uint32_t local = image.Text("speed");
    // The texts take 16 and 6 bytes after the first word, so the table starts at offset 26 and its
    // words are not aligned to four bytes.
    const size_t table = image.bytes.size();
    // Two entries follow. Each is a local count and a name offset, then a pair of words per local
    // whose second word is the offset of the local's name.
    image.U32(2);
    image.U32(1), image.U32(code), image.U32(0), image.U32(local);
    image.U32(0), image.U32(0);
    const size_t length = image.bytes.size() - table;

    // Reading appends to what earlier reads left, so the new entries are addressed relative to
    // this count.
    const int32_t before = Code_Variable_LocalsCount();
    ASSERT_TRUE(Code_Variable_ReadLocalsTable(image.bytes.data(), image.bytes.size(), table, length));
    ASSERT_EQ(Code_Variable_LocalsCount(), before + 2);
    const CodeLocals* walk = Code_Variable_Locals(before);
    EXPECT_STREQ(walk->name, "twl_Script_walk");
    ASSERT_EQ(walk->count, 1);
    EXPECT_STREQ(walk->names[0], "speed");
    EXPECT_EQ(Code_Variable_Locals(before + 1)->name, nullptr);
    EXPECT_EQ(Code_Variable_Locals(before + 1)->count, 0);

    struct Case {
        const char* name;
        size_t patchAt; // the u32 to change
        uint32_t value;
        size_t length;
    };
    // A patchAt of 0 changes no bytes. The table ends exactly where the image does, so one more
    // byte of length is already too much. Offsets 4 and 8 into the table are the first entry's
    // local count and its name offset.
    const Case corrupt[] = {
        {"table past the image", 0, 0, length + 1},
        {"more locals than bytes", table + 4, 1000000, length},
        {"name offset past the image", table + 8, 100000, length},
        {"name without terminator", table + 8, uint32_t(image.bytes.size() - 1), length},
    };
    for (const Case& c : corrupt) {
        SCOPED_TRACE(c.name);
        // Each case patches its own copy, so the damage of one does not carry over to the next.
        std::vector<uint8_t> bytes = image.bytes;
        if (c.patchAt) std::memcpy(&bytes[c.patchAt], &c.value, 4);
        // The patched offset points at the last byte of the image, which is 0 and would pass for
        // an empty name; with an 'x' there the text runs off the end.
        if (std::strcmp(c.name, "name without terminator") == 0) bytes.back() = 'x';
        EXPECT_EQ(RaisedText([&] { Code_Variable_ReadLocalsTable(bytes.data(), bytes.size(), table, c.length); }),
                  "Code locals table is corrupt");
        // The count is still that of the one good read, so a table refused partway through leaves
        // none of its entries behind.
        EXPECT_EQ(Code_Variable_LocalsCount(), before + 2);
    }
}

} // namespace

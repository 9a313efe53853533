// The diff report of two saved states: its exact console lines for fields, variables, array
// elements, struct members, kinds, lengths, shared values and instance counts.

#include <string>
#include <vector>

#include "RollbackTestValues.h"
#include "WorldTestSupport.h"
#include "core/Array.h"
#include "core/ObjectContainer.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"
#include "core/VariableNames.h"
#include "rollback/RollbackDiff.h"
#include "rollback/RollbackStateWriter.h"

namespace {

// Builds a small world, saves it, changes it, saves it again and compares the text of the report
// on the two states. Managed makes the instances that are saved, Set writes their variables, State
// gives the bytes and Report the printed lines.
class RollbackDiffReport : public WorldTest, protected RollbackTestValues {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        RootHeldObjects_Forget();
        AddObject(0, -1, "obj_player");
    }
    // The flag puts the instance into the saved state: the count test below goes from 0 to 1
    // instances by calling this once.
    CInstance* Managed(int32_t id)
    {
        CInstance* instance = MakeInstance(0, id);
        instance->SetFlag(INSTANCE_MANAGED, true);
        return instance;
    }
    static void Set(PTObjectBase* object, const char* name, const RValue& value)
    {
        RValue* slot = object->FindOrCreateVariable(Code_Variable_FindOrAdd(name));
        // The old value is released before it is overwritten, and the copy takes its own
        // reference, so the caller still owns the value passed in and frees it itself.
        RValue_Free(slot);
        RValue_CopyWithRef(slot, &value);
    }
    static std::vector<uint8_t> State()
    {
        // The id list is a second output of the save; the diff does not use it, so it is dropped.
        std::vector<uint8_t> state, ids;
        RollbackState_SaveGame(0, nullptr, 0, &state, &ids);
        return state;
    }
    // The report's lines between the byte-position line and the end line.
    static std::string Report(const std::vector<uint8_t>& base, const std::vector<uint8_t>& rollback)
    {
        testing::internal::CaptureStdout();
        // A new set for each report, so that nothing noted during one comparison carries over into
        // the next.
        RollbackSeenSet seen;
        RollbackState_Diff(seen, base.data(), int32_t(base.size()), rollback.data(), int32_t(rollback.size()));
        std::string out = testing::internal::GetCapturedStdout();
        const std::string head = "============= Diff =============\n";
        const size_t from = out.find(head);
        // Without the header the whole output is returned, so that a failed comparison shows what
        // was printed instead.
        return from == std::string::npos ? out : out.substr(from + head.size());
    }
};

TEST_F(RollbackDiffReport, EqualStatesGiveOnlyTheFrameOfTheReport)
{
    CInstance* a = Managed(100001);
    Set(a, "score", Real(3));
    const std::vector<uint8_t> state = State();
    // Equal states have no differing byte, so the position given is the size of the state.
    EXPECT_EQ(Report(state, state),
              "Diff at byte position " + std::to_string(state.size()) + "\n=========== End Diff ===========\n");
}

TEST_F(RollbackDiffReport, EachDifferenceGivesItsLine)
{
    // Each change runs between the two saves and must give just its one line. The f32 case expects
    // none: 3.0000000001 and 3 are the same number once rounded to a float.
    const struct Case {
        const char* name;
        void (*change)(CInstance*);
        const char* line;
    } cases[] = {
        {"x", [](CInstance* i) { i->m_x = 10.5f; }, "Instance 0 (obj_player) diff in i_x: 10.000000 10.500000\n"},
        {"a variable", [](CInstance* i) { Set(i, "score", Real(4)); },
         "Instance 0 (obj_player) diff in varMap.score: 3.000000 4.000000\n"},
        {"below f32 precision", [](CInstance* i) { Set(i, "score", Real(3.0000000001)); }, ""},
        {"an element",
         [](CInstance* i) {
             RValue list;
             // The copy refers to the same array as the instance's variable, so writing element 2
             // through it changes the instance. Freeing the copy afterwards gives up only its own
             // reference.
             RValue_CopyWithRef(&list, i->FindVariable(Code_Variable_FindOrAdd("list")));
             RValue_MakeReal(&list.pArray->m_items[2], 9);
             RValue_Free(&list);
         },
         "Instance 0 (obj_player) diff in varMap.list[2]: 0.000000 9.000000\n"},
        {"a length",
         [](CInstance* i) {
             // Grows the array in place from 3 elements to 4; the report then gives the two
             // lengths and no line for the new element.
             RValue* list = i->FindVariable(Code_Variable_FindOrAdd("list"));
             Array_Grow(list->pArray, 4);
         },
         "Instance 0 (obj_player) diff in varMap.list array lengths: 3 4\n"},
        {"a struct member",
         [](CInstance* i) { Set(i->FindVariable(Code_Variable_FindOrAdd("stats"))->pObj, "hp", Real(1)); },
         "Instance 0 (obj_player) diff in varMap.stats.varMap.hp: 5.000000 1.000000\n"},
        {"a kind",
         [](CInstance* i) {
             RValue text;
             RValue_MakeString(&text, "3");
             Set(i, "score", text);
             RValue_Free(&text);
         },
         "Instance 0 (obj_player) diff in kind of rvalues of varMap.score: 0 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The id is the same in each pass, which is why the previous instance is taken out at the
        // end of the loop.
        CInstance* a = Managed(100001);
        a->m_x = 10.0f;
        Set(a, "score", Real(3));
        RefDynamicArrayOfRValue* array = Array_Create();
        Array_Grow(array, 3);
        RValue list;
        RValue_MakeArray(&list, array);
        Set(a, "list", list);
        PTObjectBase* stats = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        Set(stats, "hp", Real(5));
        RValue statsValue;
        RValue_MakeObject(&statsValue, stats);
        Set(a, "stats", statsValue);
        const std::vector<uint8_t> base = State();
        c.change(a);
        const std::vector<uint8_t> rollback = State();
        const std::string report = Report(base, rollback);
        // The body is what lies between the first line, with the byte position, and the end line.
        const size_t line = report.find('\n');
        const size_t end = report.find("=========== End Diff");
        std::string body = report.substr(line + 1, end - line - 1);
        // States of different size add a line with both lengths ahead of the differences, for
        // example when the list grows; it is dropped so that the cases need not state byte counts.
        if (base.size() != rollback.size()) body = body.substr(body.find('\n') + 1); // the length line
        EXPECT_EQ(body, c.line);
        // Neither managed nor live any more, so the next pass saves only its own instance.
        a->SetFlag(INSTANCE_MANAGED, false);
        a->SetFlag(INSTANCE_DESTROYED, true);
    }
}

TEST_F(RollbackDiffReport, DifferentInstanceCountsGiveOnlyTheCountLine)
{
    const std::vector<uint8_t> none = State();
    Managed(100001);
    const std::vector<uint8_t> one = State();
    const std::string report = Report(none, one);
    EXPECT_NE(report.find("Diff in state len: base: 84 rollback: "), std::string::npos) << report;
    EXPECT_NE(report.find("Diff in number of instances: 0 != 1\n=========== End Diff"), std::string::npos) << report;
    // With different counts the instances are not compared one by one, so no line may name one.
    EXPECT_EQ(report.find("Instance 0"), std::string::npos);
}

} // namespace

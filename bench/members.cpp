// Member reads and writes by variable id, and the method-value call path the object model owns.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/ObjectBase.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"
#include "core/ScriptRef.h"
#include "core/VariableNames.h"

namespace {

// Apart from the alloc-and-free benchmark, which adds its member by name inside the timed loop,
// these benchmarks turn names into variable ids first and time only work that goes by id.
// MakeStruct builds an object with its matching id list, the loops step through those ids in turn,
// and Release comes after the loop because it also calls FreeObjectPools.
struct Struct {
    PTObjectBase* object;
    std::vector<int32_t> ids;
};

// Member i holds the number i and ids[i] is the id of its name. The caller must pass the result to
// Release.
Struct MakeStruct(int members)
{
    Struct s{AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false), {}};
    for (int i = 0; i < members; ++i) {
        const std::string name = "bench_member_" + std::to_string(i);
        s.ids.push_back(Code_Variable_FindOrAdd(name.c_str()));
        s.object->AddReal(name.c_str(), i, 7);
    }
    return s;
}

void Release(Struct& s)
{
    FreeObject(s.object, false);
    FreeObjectPools();
}

void MemberRead(benchmark::State& state)
{
    Struct s = MakeStruct(int(state.range(0)));
    size_t i = 0;
    double sum = 0;
    for (auto _ : state) {
        sum += s.object->GetVariable(s.ids[i])->val;
        // Wraps without a division: with 4 members i runs 0, 1, 2, 3, 0. The id list must not be
        // empty, which the registered sizes 4 and 40 ensure.
        if (++i == s.ids.size()) i = 0;
    }
    // Using the sum keeps the compiler from dropping the reads that feed it.
    benchmark::DoNotOptimize(sum);
    Release(s);
}
BENCHMARK(MemberRead)->Arg(4)->Arg(40);

void MemberWrite(benchmark::State& state)
{
    Struct s = MakeStruct(int(state.range(0)));
    size_t i = 0;
    double n = 0;
    for (auto _ : state) {
        // MakeStruct has already added this id, so the timing covers finding a member, not
        // creating one.
        RValue* member = s.object->GetOrCreateVariable(s.ids[i]);
        RValue_MakeReal(member, n += 1);
        if (++i == s.ids.size()) i = 0;
    }
    Release(s);
}
BENCHMARK(MemberWrite)->Arg(4)->Arg(40);

// Reads on a struct whose members all live on its prototype.
void InheritedMemberRead(benchmark::State& state)
{
    Struct prototype = MakeStruct(int(state.range(0)));
    PTObjectBase* object = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    // The object gets no members of its own, so a lookup has to go on to the prototype.
    object->m_prototype = prototype.object;
    size_t i = 0;
    double sum = 0;
    for (auto _ : state) {
        sum += object->GetVariable(prototype.ids[i])->val;
        if (++i == prototype.ids.size()) i = 0;
    }
    benchmark::DoNotOptimize(sum);
    // Freed first, while the prototype it points to still exists.
    FreeObject(object, false);
    Release(prototype);
}
BENCHMARK(InheritedMemberRead)->Arg(4)->Arg(40);

// Dereferences self, so it must be called with a non-null object; the benchmark below binds one.
RValue* AddOne(PTObjectBase* self, PTObjectBase*, RValue* result, int, RValue**)
{
    RValue_MakeReal(result, self->m_slotCount + 1);
    return result;
}

// A method value fetched from a member, tested callable, and run on its bound self: the part of
// a method call that does not depend on the calling convention.
void MethodValueCall(benchmark::State& state)
{
    Struct s = MakeStruct(4);
    auto* method = new CScriptRef();
    method->m_callCompiled = AddOne;
    method->m_boundSelf.pObj = s.object;
    method->m_boundSelf.kind = VALUE_OBJECT;
    s.object->AddObject("bench_method", method, 7);
    const int32_t id = Code_Variable_FindOrAdd("bench_method");
    RValue result;
    RValue_MakeUndefined(&result);
    for (auto _ : state) {
        const RValue* value = s.object->GetVariable(id);
        if (!RValue_IsCallableFunction(value)) state.SkipWithError("not callable");
        auto* callee = static_cast<CScriptRef*>(value->pObj);
        PTObjectBase* self = callee->m_boundSelf.Kind() == VALUE_OBJECT ? callee->m_boundSelf.pObj : nullptr;
        callee->m_callCompiled(self, self, &result, 0, nullptr);
        benchmark::DoNotOptimize(result.val);
    }
    FreeObject(method, false);
    Release(s);
}
BENCHMARK(MethodValueCall);

void AllocAndFreeStruct(benchmark::State& state)
{
    for (auto _ : state) {
        PTObjectBase* object = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        object->AddReal("bench_member_0", 1, 7);
        FreeObject(object, true);
    }
    FreeObjectPools();
}
BENCHMARK(AllocAndFreeStruct);

} // namespace

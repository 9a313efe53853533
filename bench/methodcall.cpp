// Calling a method value, as compiled code calls every method and constructor: a compiled
// method bound to a struct, and a built-in wrapped as a function object (whose arguments are
// copied with references around the call).

#include <benchmark/benchmark.h>

#include "core/FunctionTable.h"
#include "core/Members.h"
#include "core/RValue.h"

namespace {

RValue* AddOne(PTObjectBase*, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    RValue_MakeReal(result, argc > 0 ? args[0]->val + 1 : 0);
    return result;
}

void AddOneBuiltin(RValue* result, PTObjectBase*, PTObjectBase*, int argc, RValue* args)
{
    RValue_MakeReal(result, argc > 0 ? args[0].val + 1 : 0);
}

void CallLoop(benchmark::State& state, const RValue& method, PTObjectBase* self)
{
    RValue argument;
    RValue_MakeReal(&argument, 1);
    RValue* arguments[] = {&argument};
    RValue result;
    RValue_MakeUndefined(&result);
    for (auto _ : state) {
        CallMethodValue(self, self, &result, 1, &method, arguments);
        benchmark::DoNotOptimize(result.val);
    }
}

void BM_CallCompiledMethod(benchmark::State& state)
{
    RValue self;
    RValue_MakeUndefined(&self);
    JS_CreateObject(&self);
    RValue method;
    RValue_MakeUndefined(&method);
    MakeMethodValue(&method, AddOne, state.range(0) ? self.pObj : nullptr);
    CallLoop(state, method, self.pObj);
}
BENCHMARK(BM_CallCompiledMethod)->ArgName("bound")->Arg(0)->Arg(1);

void BM_CallBuiltinFunctionObject(benchmark::State& state)
{
    RValue method;
    method.pObj = JS_CreateFunctionObject(AddOneBuiltin, 1, false);
    method.flags = 0;
    method.kind = VALUE_OBJECT;
    CallLoop(state, method, nullptr);
}
BENCHMARK(BM_CallBuiltinFunctionObject);

} // namespace

// json_parse and json_stringify of about 1 MB of records (the document of the core anchors'
// pair_data and of bufferjson), called through the function table. The parse's tree is garbage
// after each iteration: range 1 counts the complete collection that takes it, range 0 leaves it
// out.

#include <benchmark/benchmark.h>

#include <string>

#include "BenchRuntime.h"
#include "core/FunctionTable.h"
#include "core/GC.h"
#include "core/Members.h"
#include "core/MemoryManager.h"
#include "core/ObjectBase.h"
#include "core/ObjectContainer.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"
#include "lib/JsonBuiltins.h"
#include "platform/Clock.h"

namespace {

// The static initialiser runs its lambda on the first call alone, so each benchmark can call this
// at its start, even though the library enters a benchmark function several times while it settles
// the iteration count.
void RuntimeUp()
{
    static const bool up = [] {
        Bench_RuntimeUp(BenchCollector::Thread);
        RegisterJsonFunctions();
        return true;
    }();
    (void)up;
}

const std::string& Document()
{
    static const std::string text = [] {
        std::string t = "{\"records\": [";
        // The size is tested before each record, so the text ends with the first whole record that
        // reaches 1,048,576 bytes and is slightly longer than that. Record 1 carries the value
        // 0.370000, and the doubled backslash leaves an escape in the text for the parser to
        // decode.
        for (int i = 0; t.size() < (1 << 20); ++i) {
            if (i) t += ",";
            t += "{\"id\": " + std::to_string(i) + ", \"name\": \"item \\u00e9 " + std::to_string(i) +
                 "\", \"value\": " + std::to_string(i * 0.37) + ", \"tags\": [\"a\", \"b\", null], \"ok\": true}";
        }
        return t + "]}";
    }();
    return text;
}

// Both indices are looked up once and kept, so RuntimeUp must have registered the functions before
// the first call. The sixth character picks the function: 'p' in json_parse, 's' in
// json_stringify.
void Call(const char* name, RValue* result, RValue* argument)
{
    static const int32_t parse = Function_FindBuiltin("json_parse");
    static const int32_t stringify = Function_FindBuiltin("json_stringify");
    RValue* args[] = {argument, nullptr};
    CallBuiltinByIndex(nullptr, nullptr, result, 1, name[5] == 'p' ? parse : stringify, args);
}

void JsonParse(benchmark::State& state)
{
    RuntimeUp();
    RValue text;
    RValue_MakeString(&text, Document().c_str());
    const bool withCollection = state.range(0) != 0;
    for (auto _ : state) {
        RValue tree;
        RValue_MakeUndefined(&tree);
        Call("json_parse", &tree, &text);
        benchmark::DoNotOptimize(tree.pObj);
        RValue_Free(&tree);
        // With range 0 the clock stops only after RValue_Free, so releasing the tree's value is
        // timed in both variants.
        if (!withCollection) state.PauseTiming();
        GCCollectStep(4);
        GC_ProcessDecrefLists();
        if (!withCollection) state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(Document().size()));
    RValue_Free(&text);
}
BENCHMARK(JsonParse)->ArgName("collect")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void JsonStringify(benchmark::State& state)
{
    RuntimeUp();
    RValue text;
    RValue_MakeString(&text, Document().c_str());
    RValue tree;
    RValue_MakeUndefined(&tree);
    // Parsed once ahead of the loop, so only the writing is timed and every iteration reads the
    // same tree.
    Call("json_parse", &tree, &text);
    int64_t bytes = 0;
    for (auto _ : state) {
        RValue written;
        RValue_MakeUndefined(&written);
        Call("json_stringify", &written, &tree);
        // The length has to be read before RValue_Free releases the string.
        bytes += written.pRefString->Length();
        RValue_Free(&written);
    }
    state.SetBytesProcessed(bytes);
    RValue_Free(&tree);
    RValue_Free(&text);
}
BENCHMARK(JsonStringify)->Unit(benchmark::kMillisecond);

} // namespace

// String values as compiled code uses them: a copy of a string value (a reference taken and
// released), concatenation of two 16-byte and two 1,000-byte strings (a copy of the left one
// grown by the right, as `a + b` makes it), and string_copy of 5,000 of 10,000 characters from
// position 2,500, of ASCII text and of alternating one- and two-byte characters.

#include <benchmark/benchmark.h>

#include <string>

#include "core/MemoryManager.h"
#include "core/Operators.h"
#include "core/RValue.h"
#include "lib/StringBuiltins.h"

namespace {

const bool s_poolsOn = (MemoryManager::Init(), true);

RValue StringValue(const std::string& text)
{
    RValue v;
    RValue_MakeString(&v, text.c_str());
    return v;
}

void ValueCopy(benchmark::State& state)
{
    RValue a = StringValue("a string of some length");
    for (auto _ : state) {
        RValue b;
        RValue_CopyWithRef(&b, &a);
        benchmark::DoNotOptimize(b.pRefString);
        RValue_Free(&b);
    }
    RValue_Free(&a);
}
BENCHMARK(ValueCopy);

void Concat(benchmark::State& state)
{
    const size_t bytes = size_t(state.range(0));
    RValue a = StringValue(std::string(bytes, 'a'));
    RValue b = StringValue(std::string(bytes, 'b'));
    for (auto _ : state) {
        RValue sum;
        RValue_CopyWithRef(&sum, &a);
        RValue_AddAssign(&sum, &b);
        benchmark::DoNotOptimize(sum.pRefString);
        RValue_Free(&sum);
    }
    RValue_Free(&a);
    RValue_Free(&b);
}
BENCHMARK(Concat)->Arg(16)->Arg(1000);

constexpr int kCharacters = 10000;

void StringCopy(benchmark::State& state)
{
    std::string text;
    if (state.range(0))
        for (int i = 0; i < kCharacters; ++i) text += (i % 2) ? "a" : "\xC3\xA9";
    else
        text.assign(kCharacters, 'x');
    RValue args[3];
    args[0] = StringValue(text);
    RValue_MakeReal(&args[1], kCharacters / 4);
    RValue_MakeReal(&args[2], kCharacters / 2);
    RValue result;
    RValue_MakeUndefined(&result);
    for (auto _ : state) {
        F_StringCopy(&result, nullptr, nullptr, 3, args);
        benchmark::DoNotOptimize(result.pRefString);
    }
    RValue_Free(&result);
    RValue_Free(&args[0]);
}
BENCHMARK(StringCopy)->ArgName("mixed")->Arg(0)->Arg(1);

} // namespace

// Throughput of buffer element writes and reads (u8 on the fixed and fast kinds, f32), and of
// the JSON parser and serialiser on a 1 MB document, beside nlohmann-json parsing the same text.
// The u8 writes run beside their floor, a plain loop storing one converted real a byte, and
// beside the call a compiled script makes (the buffer's index, the type and the value as script
// values, through the direct entry).

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include <vector>

#include "core/MemoryManager.h"
#include "core/RValue.h"
#include "lib/Buffer.h"
#include "lib/BufferTable.h"
#include "lib/JsonObject.h"
#include "lib/JsonTokener.h"
#include "script/BufferDirect.h"

namespace {

constexpr int32_t kBufferBytes = 1 << 20;

// The runner turns the allocator's pools on at start; the JSON tree lives in them.
const bool s_poolsOn = [] {
    MemoryManager::Init();
    return true;
}();

std::unique_ptr<Buffer_Standard> MakeBuffer(int32_t kind)
{
    if (kind == BUFFER_FAST) return std::make_unique<Buffer_Fast>(kBufferBytes, kind, 1);
    return std::make_unique<Buffer_Standard>(kBufferBytes, kind, 1);
}

// The buffer made where the loop is, as the file layer and saved games make theirs, so the
// compiler sees its class.
template <class BufferClass>
void WriteU8Loop(benchmark::State& state, int32_t kind)
{
    auto buffer = std::make_unique<BufferClass>(kBufferBytes, kind, 1);
    RValue value;
    RValue_MakeReal(&value, 7);
    for (auto _ : state) {
        buffer->Seek(0, 0);
        for (int32_t i = 0; i < kBufferBytes; ++i) buffer->Write(BUFFER_U8, &value);
        benchmark::DoNotOptimize(buffer->m_data);
    }
    state.SetBytesProcessed(state.iterations() * kBufferBytes);
}

void BM_BufferWriteU8(benchmark::State& state)
{
    if (state.range(0) == BUFFER_FAST)
        WriteU8Loop<Buffer_Fast>(state, BUFFER_FAST);
    else
        WriteU8Loop<Buffer_Standard>(state, int32_t(state.range(0)));
}
BENCHMARK(BM_BufferWriteU8)->Arg(BUFFER_FIXED)->Arg(BUFFER_FAST);

// The floor of the row above: the converted real stored a byte at a time (read through volatile
// so the loop is neither hoisted nor vectorised away).
void BM_StoreU8(benchmark::State& state)
{
    std::vector<uint8_t> bytes(kBufferBytes);
    volatile double seven = 7;
    for (auto _ : state) {
        uint8_t* p = bytes.data();
        for (int32_t i = 0; i < kBufferBytes; ++i) p[i] = uint8_t(seven);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * kBufferBytes);
}
BENCHMARK(BM_StoreU8);

// buffer_write(buffer, buffer_u8, value) as a compiled script calls it, the value a real (arg 0)
// or an integer (arg 1, what integer arithmetic in a script gives).
void BM_BufferWriteU8Script(benchmark::State& state)
{
    BufferDirect_Hooks().write = BufferWrite_Fast;
    const twl::Value buffer = twl::Real(CreateBuffer(kBufferBytes, BUFFER_FIXED, 1));
    const twl::Value type = twl::Real(BUFFER_U8);
    const twl::Value value = state.range(0) == 0 ? twl::Real(7) : twl::Int64(7);
    for (auto _ : state) {
        GetIBuffer(buffer.ToInt32())->Seek(0, 0);
        for (int32_t i = 0; i < kBufferBytes; ++i) twl::BufferWrite_Fast(buffer, type, value);
        benchmark::DoNotOptimize(GetIBuffer(buffer.ToInt32())->m_data);
    }
    BufferTable_Free(buffer.ToInt32());
    state.SetBytesProcessed(state.iterations() * kBufferBytes);
}
BENCHMARK(BM_BufferWriteU8Script)->Arg(0)->Arg(1);

void BM_BufferReadU8(benchmark::State& state)
{
    auto buffer = MakeBuffer(int32_t(state.range(0)));
    RValue value;
    double sum = 0;
    for (auto _ : state) {
        buffer->Seek(0, 0);
        for (int32_t i = 0; i < kBufferBytes; ++i) {
            buffer->Read(BUFFER_U8, &value);
            sum += value.Kind() == VALUE_INT32 ? value.v32 : value.val;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetBytesProcessed(state.iterations() * kBufferBytes);
}
BENCHMARK(BM_BufferReadU8)->Arg(BUFFER_FIXED)->Arg(BUFFER_FAST);

void BM_BufferWriteF32(benchmark::State& state)
{
    auto buffer = MakeBuffer(BUFFER_FIXED);
    RValue value;
    RValue_MakeReal(&value, 1.25);
    for (auto _ : state) {
        buffer->Seek(0, 0);
        for (int32_t i = 0; i < kBufferBytes / 4; ++i) buffer->Write(BUFFER_F32, &value);
        benchmark::DoNotOptimize(buffer->m_data);
    }
    state.SetBytesProcessed(state.iterations() * kBufferBytes);
}
BENCHMARK(BM_BufferWriteF32);

void BM_BufferReadF32(benchmark::State& state)
{
    auto buffer = MakeBuffer(BUFFER_FIXED);
    RValue value;
    double sum = 0;
    for (auto _ : state) {
        buffer->Seek(0, 0);
        for (int32_t i = 0; i < kBufferBytes / 4; ++i) {
            buffer->Read(BUFFER_F32, &value);
            sum += value.val;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetBytesProcessed(state.iterations() * kBufferBytes);
}
BENCHMARK(BM_BufferReadF32);

// About 1 MB of records with every kind of value, nested two levels deep.
const std::string& Document()
{
    static const std::string text = [] {
        std::string t = "{\"records\": [";
        for (int i = 0; t.size() < (1 << 20); ++i) {
            if (i) t += ",";
            t += "{\"id\": " + std::to_string(i) + ", \"name\": \"item \\u00e9 " + std::to_string(i) +
                 "\", \"value\": " + std::to_string(i * 0.37) + ", \"tags\": [\"a\", \"b\", null], \"ok\": true}";
        }
        return t + "]}";
    }();
    return text;
}

void BM_JsonParse(benchmark::State& state)
{
    const std::string& text = Document();
    for (auto _ : state) {
        json_object* tree = json_tokener_parse(text.c_str());
        benchmark::DoNotOptimize(tree);
        json_object_put(tree);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_JsonParse);

void BM_JsonWrite(benchmark::State& state)
{
    json_object* tree = json_tokener_parse(Document().c_str());
    int64_t bytes = 0;
    for (auto _ : state) {
        const char* text = json_object_to_json_string(tree);
        benchmark::DoNotOptimize(text);
        bytes += int64_t(std::strlen(text));
    }
    json_object_put(tree);
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_JsonWrite);

void BM_NlohmannParse(benchmark::State& state)
{
    const std::string& text = Document();
    for (auto _ : state) {
        nlohmann::json tree = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(tree);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_NlohmannParse);

} // namespace

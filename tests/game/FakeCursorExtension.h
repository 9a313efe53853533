#pragma once
// The game tests' side of the fake native cursor extension (fixtures/fake_native_cursor): the
// library the runner loaded for the game's package, found again by its path, its recorded calls
// read as values and its answers scripted.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/fake_native_cursor/FakeNativeCursor.h"

// One call as the fake recorded it.
struct CursorCall {
    std::string function;
    double size = 0;
    std::vector<uint8_t> record;
    bool hasRecord = false;
    std::optional<std::string> path;
    std::vector<uint8_t> source;
    const void* pointer = nullptr;
    double flag = 0;

    // Little-endian fields of the record; 0 past its end (a test then fails on the value).
    uint64_t U64(size_t at) const { return Field<uint64_t>(at); }
    int32_t I32(size_t at) const { return Field<int32_t>(at); }
    double F64(size_t at) const { return Field<double>(at); }
    uint8_t U8(size_t at) const { return Field<uint8_t>(at); }

private:
    template <class T>
    T Field(size_t at) const
    {
        T value{};
        if (at + sizeof value <= record.size()) std::memcpy(&value, record.data() + at, sizeof value);
        return value;
    }
};

class FakeCursorExtension {
public:
    // The library loaded from that path; Loaded() is false when the runner has not loaded it.
    explicit FakeCursorExtension(const std::filesystem::path& library);
    ~FakeCursorExtension();
    FakeCursorExtension(const FakeCursorExtension&) = delete;
    FakeCursorExtension& operator=(const FakeCursorExtension&) = delete;

    bool Loaded() const { return m_library != nullptr; }
    // Forgets the calls and the answers.
    void Reset();
    // The next call of function answers result; a creating call writes handle first.
    void Answer(const char* function, double result, uint64_t handle = 0);
    // Every call recorded since the last Reset, in order.
    std::vector<CursorCall> Calls() const;
    // The names of those calls.
    std::vector<std::string> Names() const;

private:
    void* m_library = nullptr;
    FakeNativeCursorResetFunction m_reset = nullptr;
    FakeNativeCursorAnswerFunction m_answer = nullptr;
    FakeNativeCursorCallCountFunction m_count = nullptr;
    FakeNativeCursorGetCallFunction m_get = nullptr;
};

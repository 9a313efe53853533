// Fuzz target: saved rollback states from outside, on the fuzz game's first room with its
// instances made managed and given a struct, an array, a cycle and a reference to another
// instance. Each input is read four ways: as a state buffer with its id list restored into the
// room, as records read outside the room, as the other side of a diff against the room's own
// state, and as one value on its own (a player's preferences as they arrive from the relay).
//
// Input: u16 n, then n bytes of id list, then the state buffer.
//
// Seeds: "-write_seeds=<folder>" writes the room's own state and a state saved after a change
// (the fuzz build runs it; fuzz/README.md).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzRunner.h"
#include "FuzzSupport.h"
#include "core/Array.h"
#include "core/Error.h"
#include "core/VariableNames.h"
#include "lib/Buffer.h"
#include "rollback/RollbackDiff.h"
#include "rollback/RollbackStateReader.h"
#include "rollback/RollbackStateWriter.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceIterator.h"

namespace {

void SetMember(PTObjectBase* object, const char* name, const RValue& value)
{
    RValue* slot = object->FindOrCreateVariable(Code_Variable_FindOrAdd(name));
    RValue_Free(slot);
    RValue_Copy(slot, &value);
}

// Every instance of the room managed, with values of each kind the state format nests.
void PrepareRoom()
{
    CInstance* previous = nullptr;
    InstanceIterator it;
    for (it.Init(-3, nullptr, nullptr, false); it.Get(); it.Next()) {
        CInstance* instance = Instance_Of(it.Get());
        if (instance == nullptr) continue;
        instance->SetFlag(INSTANCE_MANAGED, true);
        PTObjectBase* stats = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        PTObjectBase_MakePlainObject(stats);
        RValue value;
        RValue_MakeObject(&value, stats);
        SetMember(stats, "self_link", value); // a cycle
        SetMember(instance, "stats", value);
        RValue_Free(&value);
        RefDynamicArrayOfRValue* list = Array_Create();
        Array_Grow(list, 3);
        for (int32_t i = 0; i < 3; ++i) RValue_MakeReal(&list->m_items[i], i * 1.5);
        RValue_MakeArray(&value, list);
        SetMember(instance, "list", value);
        RValue_Free(&value);
        RValue_MakeString(&value, "fuzz");
        SetMember(stats, "name", value);
        RValue_Free(&value);
        if (previous != nullptr) {
            RValue link;
            link.flags = 0;
            link.kind = VALUE_REF;
            link.SetRawPayload(int64_t(0x7FF8000000000000 | uint32_t(previous->m_id)));
            SetMember(instance, "friend", link);
        }
        previous = instance;
    }
}

void StartRoom()
{
    PrepareRoom();
}

std::vector<uint8_t> Input(const std::vector<uint8_t>& ids, const std::vector<uint8_t>& state)
{
    std::vector<uint8_t> out(2);
    const uint16_t n = uint16_t(ids.size());
    std::memcpy(out.data(), &n, 2);
    out.insert(out.end(), ids.begin(), ids.end());
    out.insert(out.end(), state.begin(), state.end());
    return out;
}

struct Saved {
    std::vector<uint8_t> state, ids;
};

Saved SaveRoom()
{
    Saved saved;
    const uint8_t inputs[4] = {1, 2, 3, 4};
    if (!RollbackState_SaveGame(7, inputs, 4, &saved.state, &saved.ids)) std::abort();
    return saved;
}

Saved g_good;

void WriteSeeds(const std::string& folder)
{
    FuzzRunner_Start();
    StartRoom();
    const Saved first = SaveRoom();
    Fuzz_WriteFile(folder + "/room.bin", Input(first.ids, first.state));
    InstanceIterator it;
    it.Init(-3, nullptr, nullptr, false);
    if (CInstance* instance = Instance_Of(it.Get())) {
        RValue value;
        RValue_MakeReal(&value, 99);
        SetMember(instance, "list", value);
        instance->m_x += 10;
    }
    const Saved changed = SaveRoom();
    Fuzz_WriteFile(folder + "/changed.bin", Input(changed.ids, changed.state));
}

// The reads that leave the room alone.
void ReadAside(const uint8_t* bytes, size_t size)
{
    std::vector<uint8_t> copy(bytes, bytes + size);
    if (size >= 8) {
        Buffer_Standard buffer(copy.data(), int32_t(size), BUFFER_FIXED, 1, false);
        buffer.m_usedSize = int32_t(size);
        buffer.Seek(0, 8);
        std::vector<CInstance*> read;
        RollbackState_ReadDetachedInstances(buffer, &read);
        for (CInstance* instance : read) delete instance;
    }
    {
        RollbackSeenSet seen;
        RollbackState_Diff(seen, g_good.state.data(), int32_t(g_good.state.size()), copy.data(), int32_t(size));
    }
    {
        Buffer_Standard buffer(copy.data(), int32_t(size), BUFFER_FIXED, 1, false);
        buffer.m_usedSize = int32_t(size);
        RollbackStateReader reader;
        RValue value;
        RValue_MakeUndefined(&value);
        reader.ReadValue(buffer, nullptr, nullptr, &value);
        RValue_Free(&value);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Fuzz_WriteSeedsIfAsked(*argc, *argv, WriteSeeds);
    FuzzRunner_Start();
    StartRoom();
    g_good = SaveRoom();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size < 2 || size > (1 << 20)) return 0;
    uint16_t n = 0;
    std::memcpy(&n, input, 2);
    const size_t idBytes = std::min<size_t>(n, size - 2);
    const uint8_t* state = input + 2 + idBytes;
    const size_t stateBytes = size - 2 - idBytes;
    try {
        ReadAside(state, stateBytes);
        if (stateBytes >= 8) {
            std::vector<uint8_t> copy(state, state + stateBytes);
            Buffer_Standard buffer(copy.data(), int32_t(stateBytes), BUFFER_FIXED, 1, false);
            buffer.m_usedSize = int32_t(stateBytes);
            buffer.Seek(0, 8);
            RollbackState_Restore(buffer, input + 2, idBytes);
        }
    } catch (const PTTWLException&) {
        // A raised error ends the read; the room starts again below whatever it left.
    }
    FuzzRunner_Restart();
    StartRoom();
    Fuzz_Collect();
    return 0;
}

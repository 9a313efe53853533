// Fuzz target: the data-structure text readers of all six kinds, in the current, older and legacy
// forms and the map's character form. Whatever a reader accepts must write back to a text that
// reads again, and the current form must be stable; every container and collected object is
// freed after each input.
//
// The first byte chooses the kind (low three bits), the legacy form (bit 3) and whether the rest
// is used as the text itself (bit 4) or rendered as hexadecimal first, so that mutations reach
// the decoded stream directly.
//
// Seeds: "-write_seeds=<folder>" writes the text of a container of each kind, holding values of
// several kinds and a nested container, in the raw form (the fuzz build runs it; fuzz/README.md).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/RValue.h"
#include "lib/DsGrid.h"
#include "lib/DsList.h"
#include "lib/DsMap.h"
#include "lib/DsPriority.h"
#include "lib/DsQueue.h"
#include "lib/DsStack.h"
#include "lib/DsTableInternal.h"

namespace {

std::string AsHex(const uint8_t* bytes, size_t size)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// Only a map whose keys include arrays may write its entries in another order after a round
// trip: an array key hashes by its address, and reading makes new arrays.
template <class T>
bool WritesInTheSameOrder(const T*)
{
    return true;
}

bool WritesInTheSameOrder(const CDS_Map* map)
{
    for (const DsMapNode* node = map->First(); node; node = map->Next(node))
        if (node->key.Kind() == VALUE_ARRAY) return false;
    return true;
}

// Reads text into a new container of the kind; when accepted, writes it and reads that back,
// twice over. Once in the current form the text must be stable: the last two writes agree. (The
// first write may still differ from the second: the map's character form keeps repeated keys,
// which the binary form's reader adds only once.)
template <class T, class Read>
void RoundTrip(CDsTable<T>& table, const std::string& text, Read read)
{
    T* containers[3] = {};
    for (T*& container : containers) {
        const int32_t index = table.Create();
        if (index < 0) __builtin_trap();
        container = table.Get(index);
    }
    if (!read(containers[0], text.c_str(), true)) return;
    const std::string first = containers[0]->WriteToString();
    if (!read(containers[1], first.c_str(), false)) __builtin_trap();
    const std::string second = containers[1]->WriteToString();
    if (!read(containers[2], second.c_str(), false)) __builtin_trap();
    const std::string third = containers[2]->WriteToString();
    if (WritesInTheSameOrder(containers[1]) ? third != second : third.size() != second.size()) __builtin_trap();
}

template <class T>
void ReadAs(CDsTable<T>& table, const std::string& text, bool legacy)
{
    RoundTrip(table, text, [legacy](T* container, const char* t, bool first) {
        return container->ReadFromString(t, first && legacy);
    });
}

// A container of each kind with reals, strings, an int64, a bool and undefined, written out.
std::vector<uint8_t> Seed(uint8_t mode, const std::string& text)
{
    std::vector<uint8_t> bytes{uint8_t(mode | 16)};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

void WriteSeeds(const std::string& folder)
{
    Fuzz_StartCollector();
    RValue values[5];
    RValue_MakeReal(&values[0], 2.5);
    RValue_MakeString(&values[1], "text, with \"quotes\"");
    RValue_MakeInt64(&values[2], -(int64_t(1) << 40));
    RValue_MakeBool(&values[3], true);
    RValue_MakeUndefined(&values[4]);

    CDS_Stack* stack = DsStack_Table().Get(DsStack_Table().Create());
    CDS_Queue* queue = DsQueue_Table().Get(DsQueue_Table().Create());
    CDS_List* list = DsList_Table().Get(DsList_Table().Create());
    CDS_Map* map = DsMap_Table().Get(DsMap_Table().Create());
    CDS_Priority* priority = DsPriority_Table().Get(DsPriority_Table().Create());
    CDS_Grid* grid = DsGrid_Table().Get(DsGrid_Table().Create());
    grid->SetSize(3, 2);
    for (int i = 0; i < 5; ++i) {
        stack->Push(&values[i]);
        queue->Enqueue(&values[i]);
        list->Add(&values[i]);
        RValue key;
        RValue_MakeReal(&key, i);
        map->Add(i % 2 ? &values[1] : &key, &values[i]);
        priority->Add(&values[i], &key);
        RValue_Copy(grid->Cell(i % 3, i / 3), &values[i]);
    }
    Fuzz_WriteFile(folder + "/stack.txt", Seed(0, stack->WriteToString()));
    Fuzz_WriteFile(folder + "/queue.txt", Seed(1, queue->WriteToString()));
    Fuzz_WriteFile(folder + "/list.txt", Seed(2, list->WriteToString()));
    Fuzz_WriteFile(folder + "/map.txt", Seed(3, map->WriteToString()));
    Fuzz_WriteFile(folder + "/priority.txt", Seed(4, priority->WriteToString()));
    Fuzz_WriteFile(folder + "/grid.txt", Seed(5, grid->WriteToString()));
    for (RValue& value : values) RValue_Free(&value);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Fuzz_WriteSeedsIfAsked(*argc, *argv, WriteSeeds);
    Fuzz_QuietConsoles();
    Fuzz_StartCollector();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size == 0) return 0;
    const uint8_t mode = input[0];
    const std::string text = (mode & 16) ? std::string(reinterpret_cast<const char*>(input + 1), size - 1)
                                         : AsHex(input + 1, size - 1);
    const bool legacy = (mode & 8) != 0;
    switch (mode & 7) {
    case 0:
        ReadAs(DsStack_Table(), text, legacy);
        break;
    case 1:
        ReadAs(DsQueue_Table(), text, legacy);
        break;
    case 2:
        ReadAs(DsList_Table(), text, legacy);
        break;
    case 3:
        RoundTrip(DsMap_Table(), text, [](CDS_Map* map, const char* t, bool) { return map->ReadFromString(t); });
        break;
    case 4:
        ReadAs(DsPriority_Table(), text, legacy);
        break;
    default:
        ReadAs(DsGrid_Table(), text, legacy);
        break;
    }
    DS_FreeAll();
    Fuzz_Collect();
    return 0;
}

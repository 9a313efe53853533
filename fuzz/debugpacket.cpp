// Fuzz target: requests of a remote debugger handed to the link's command handler, as the debug
// server hands them over, against a small world of its own: a list, a map, a stack, a queue, a
// priority queue and a grid, a buffer, a struct and an array, and a prepared code buffer whose
// instruction starts breakpoints may take (armed and disarmed between requests, so the marker
// comes and goes). Each input is a list of requests: u8 command, u16 length, that many argument
// bytes; the header words are made right, so every command's own reading is reached. Batches and
// watch programs come as the arguments of their commands. Nothing may crash, no answer may leave
// unframed, and the code buffer's words are its own again once disarmed.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "core/Array.h"
#include "core/DataWatch.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"
#include "debug/DebugCommands.h"
#include "debug/DebugDumps.h"
#include "debug/DebugLink.h"
#include "debug/DebugRequest.h"
#include "lib/BufferTable.h"
#include "lib/DsGrid.h"
#include "lib/DsList.h"
#include "lib/DsMap.h"
#include "lib/DsPriority.h"
#include "lib/DsQueue.h"
#include "lib/DsStack.h"
#include "lib/DsTableInternal.h"
#include "net/PacketFraming.h"
#include "runner/data/GeneralInfo.h"
#include "vm/VMBuffer.h"

namespace {

// push.i 5, push.d 1.5, popz, then 13 popz: instruction starts at 0, 4, 16, 20 ...
std::vector<uint32_t> ProgramWords()
{
    double real = 1.5;
    uint32_t halves[2];
    std::memcpy(halves, &real, 8);
    std::vector<uint32_t> words = {0x84020005u, 0xC0000000u, halves[0], halves[1]};
    for (int i = 0; i < 14; ++i) words.push_back(0x9E000000u);
    return words;
}

struct World {
    std::vector<uint32_t> words = ProgramWords();
    std::unique_ptr<VMBuffer> code;

    World()
    {
        auto bytes = std::make_unique<uint8_t[]>(words.size() * 4);
        std::memcpy(bytes.get(), words.data(), words.size() * 4);
        code = std::make_unique<VMBuffer>(std::move(bytes), int32_t(words.size() * 4), 0, 0);
        VMBuffer_Prepare(code.get());
        RValue value;
        const int32_t list = DsListCreate();
        for (int i = 0; i < 60; ++i) {
            value.SetReal(i);
            GetDsList(list)->Add(&value);
        }
        DsMapAddReal(DsMap_Table().Create(), "k", 1);
        value.SetReal(2);
        DsStack_Table().Get(DsStack_Table().Create())->Push(&value);
        DsQueue_Table().Get(DsQueue_Table().Create())->Enqueue(&value);
        DsPriority_Table().Get(DsPriority_Table().Create())->Add(&value, &value);
        DsGrid_Table().Get(DsGrid_Table().Create())->SetSize(5, 4);
        CreateBuffer(3000, 1, 1);
        // The table lets its buffers go when the process ends, after which nothing holds them.
        std::atexit([] { BufferTable_FreeAll(); });
        PTObjectBase* object = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        Debug_HandleOf(object);
        RValue array;
        CreateArrayOfReals(&array, 2, 1.0, 2.0);
        Debug_HandleOf(array.pArray); // the array stays alive: the debugger may ask for it any time
    }
};

std::vector<uint8_t> Request(uint32_t command, const uint8_t* arguments, size_t size)
{
    std::vector<uint8_t> bytes(kDebugRequestHeaderSize + size);
    PacketFraming_WriteWord(bytes.data(), kDebuggerPacketMagic);
    PacketFraming_WriteWord(bytes.data() + 4, kDebuggerPacketHeaderSize);
    PacketFraming_WriteWord(bytes.data() + 8, uint32_t(bytes.size()));
    PacketFraming_WriteWord(bytes.data() + 12, command);
    if (size > 0) std::memcpy(bytes.data() + kDebugRequestHeaderSize, arguments, size);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World* s_world = [] {
        Fuzz_QuietConsoles();
        g_GeneralInfo.majorVersion = 2;
        Debug_SetMarkerArming(true);
        return new World();
    }();
    size_t at = 0;
    while (at + 3 <= size) {
        const uint32_t command = data[at] % 24;
        size_t length = size_t(data[at + 1]) | (size_t(data[at + 2]) << 8);
        at += 3;
        if (length > size - at) length = size - at;
        const std::vector<uint8_t> request = Request(command, data + at, length);
        at += length;
        // As Debug_Poll brackets a service: the words are real while the request runs, except on
        // every fourth request, which runs armed as the Debugger Thread's would.
        if (command % 4 != 0) Debug_DisarmBreakpoints();
        ProcessDebugPacket(nullptr, request.data(), request.size());
        Debug_ArmBreakpoints();
        Debug_SetPaused(false);
        Debug_SetStepMode(kDebugStepNone);
    }
    Debug_DisarmBreakpoints();
    if (std::memcmp(s_world->code->m_code, s_world->words.data(), s_world->words.size() * 4) != 0) __builtin_trap();
    Debug_ResetBreakpoints();
    Debug_ResetDataWatches();
    DebugCommands_Reset();
    Debug_SetMarkerArming(true);
    Debug_TakeOutput(nullptr);
    return 0;
}

/*
 * Builds the single answer that describes the loaded game to the debugger, and turns bytecode into
 * text listings. The answer is one flat byte stream: a version header, then tagged sections
 * written in a fixed order by helpers that append to the same DebugAnswer, which is sent only once
 * complete. Where entries can be skipped, a zero count goes out first and is patched after the
 * loop. The disassembler is separate: it decodes one instruction per call and returns the offset
 * of the next. Its only shared state is the program string table, which debug-string operands are
 * looked up in.
 */
#include "debug/DebugGameData.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "core/Console.h"
#include "core/FunctionTable.h"
#include "core/VariableNames.h"
#include "debug/DebugCommands.h"
#include "debug/DebugDumps.h"
#include "debug/DebugLink.h"
#include "platform/OsType.h"
#include "runner/data/DebugInfo.h"
#include "runner/data/Code.h"
#include "runner/data/StringTable.h"
#include "runner/world/Event.h"
#include "runner/world/Object.h"
#include "runner/world/Room.h"
#include "runner/world/RoomList.h"
#include "runner/world/Script.h"
#include "runner/world/Timeline.h"
#include "vm/VMBuffer.h"
#include "vm/VMInstruction.h"

namespace {

// Borrowed, not copied: the vector has to outlive every disassembly that may read it, or be
// replaced by null first. While it is null, debug-string operands print as empty quotes.
const std::vector<std::string>* s_programStrings = nullptr;

// Appends at least nothing: when the column is already at or past the target, no space is added
// and the neighbouring fields touch.
void Pad(std::string* line, int32_t* column, int32_t to)
{
    while (*column < to) {
        line->push_back(' ');
        ++*column;
    }
}

void AppendFormat(std::string* line, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendFormat(std::string* line, const char* format, ...)
{
    // One call adds at most 4095 characters, since vsnprintf cuts longer text to fit. Text of
    // unbounded length, such as string operands, is therefore appended directly.
    char work[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(work, sizeof work, format, args);
    va_end(args);
    line->append(work);
}

template <class T>
T OperandAs(const uint8_t* operand)
{
    // Operands start 4 bytes after an instruction word, so an 8-byte value need not be 8-byte
    // aligned. Copying the bytes avoids a misaligned or wrongly typed read.
    T value;
    std::memcpy(&value, operand, sizeof value);
    return value;
}

void AppendQuoted(std::string* line, const char* text)
{
    line->push_back('"');
    line->append(text != nullptr ? text : "");
    line->push_back('"');
}

// The operand bytes are read only when the word says it has an operand; otherwise the text comes
// from the word itself, and an instruction with neither an operand nor a branch target adds
// nothing.
void AppendOperand(std::string* line, uint32_t word, const uint8_t* operand, int32_t offset)
{
    const uint8_t b = VM_OpcodeByte(word);
    const uint32_t t1 = VM_FirstType(word);
    if (b == 0x84) {
        AppendFormat(line, "%d", int32_t(VM_Immediate(word)));
        return;
    }
    if (VM_HasOperand(word)) {
        switch (t1) {
        case VM_TYPE_DOUBLE:
            AppendFormat(line, "%f", OperandAs<double>(operand));
            return;
        case VM_TYPE_FLOAT:
            AppendFormat(line, "%f", double(OperandAs<float>(operand)));
            return;
        case VM_TYPE_INT: {
            const int32_t value = OperandAs<int32_t>(operand);
            FunctionEntry* entry = nullptr;
            // Only a call's integer operand is a function id. A plain integer that happens to
            // equal a valid id must stay a number, as must an id from FUNCTION_ID_FIRST_SCRIPT up
            // or one without an entry.
            if (b == VM_BYTE_CALL_ID && value >= 0 && value < FUNCTION_ID_FIRST_SCRIPT &&
                Code_Function_GetEntry(value, &entry) && entry != nullptr) {
                line->append(Function_EntryName(entry));
                return;
            }
            AppendFormat(line, "%d", value);
            return;
        }
        case VM_TYPE_LONG:
            AppendFormat(line, "%lld", static_cast<long long>(OperandAs<int64_t>(operand)));
            return;
        case VM_TYPE_BOOL:
            // Only the exact value 1 prints as true; 2 or -1 prints as false.
            line->append(OperandAs<int32_t>(operand) == 1 ? "true" : "false");
            return;
        case VM_TYPE_VARIABLE: {
            // The reference packs flags and a variable id together. The id bits are looked up only
            // when the immediate-target flag is set; other references print as $unknown$.
            const uint32_t reference = OperandAs<uint32_t>(operand);
            const char* name = (reference & VM_VARREF_IMMEDIATE_TARGET) != 0
                                   ? Code_Variable_GetName(nullptr, int32_t(reference & VM_VARREF_ID_BITS))
                                   : nullptr;
            AppendFormat(line, "$%s$", name != nullptr ? name : "unknown");
            return;
        }
        case VM_TYPE_STRING: {
            const int32_t index = OperandAs<int32_t>(operand);
            // The index comes straight from the bytecode, so it is range-checked before the
            // lookup; one outside the table prints as "".
            AppendQuoted(line, index >= 0 && index < StringTable_Count() ? StringTable_Get(index) : "");
            return;
        }
        case VM_TYPE_DEBUG_STRING: {
            const int32_t index = OperandAs<int32_t>(operand);
            const std::vector<std::string>* strings = s_programStrings;
            AppendQuoted(line, strings != nullptr && index >= 0 && size_t(index) < strings->size()
                                   ? (*strings)[size_t(index)].c_str()
                                   : "");
            return;
        }
        case VM_TYPE_EMPTY:
            AppendFormat(line, "%d", int32_t(VM_Immediate(word)));
            return;
        default:
            return;
        }
    }
    // Branch distances count 4-byte words from the branch instruction itself, not from the one
    // after it: 3 units at offset 0x10 give 0x0000001c.
    if ((b & 0x20) != 0) AppendFormat(line, "0x%08x", uint32_t(offset + 4 * VM_BranchUnits(word)));
}

// Section tags of the game data answer.
constexpr uint32_t kTagVersion = 0x5645525F;
constexpr uint32_t kTagCode = 0x434F4445;
constexpr uint32_t kTagObjects = 0x4F424A5F;
constexpr uint32_t kTagScripts = 0x53435254;
constexpr uint32_t kTagFunctions = 0x46554E43;
constexpr uint32_t kTagCreationCode = 0x43434F44;
constexpr uint32_t kTagTimelines = 0x544D4C4E;
// Each object is written with exactly this many event groups, empty ones included, and a group's
// type is known only by its position. Changing the number changes the layout the debugger has to
// read.
constexpr uint32_t kEventTypes = 15;
constexpr uint32_t kProtocolVersion = 17;

// A code reference: the code index and the address of the code bytes, 0 for native code.
void WriteCodeReference(DebugAnswer& out, const CCode* code)
{
    // Always 12 bytes: a null code gives the index 0xFFFFFFFF and the address 0, so fields after
    // it keep their place.
    out.U32(uint32_t(code != nullptr ? code->m_index : -1));
    out.U64(code != nullptr && code->m_buffer != nullptr ? uint64_t(reinterpret_cast<uintptr_t>(code->m_buffer->m_code))
                                                         : 0);
}

// The code objects the game reaches: the code table's, then those of object events, scripts and
// room creation code, each once.
std::vector<const CCode*> ReachableCode()
{
    std::vector<const CCode*> codes;
    std::unordered_set<const CCode*> seen;
    const auto add = [&](const CCode* code) {
        // Duplicates are recognised by pointer, not by index. The vector keeps the order of first
        // discovery, which the set alone would lose.
        if (code != nullptr && seen.insert(code).second) codes.push_back(code);
    };
    for (int32_t i = 0; i < Code_TableCount(); ++i) add(Code_GetByIndex(i));
    for (int32_t index = 0; index < Object_Count(); ++index) {
        const CObject* object = Object_Find(index);
        if (object == nullptr) continue;
        for (const auto& slot : object->m_events.Slots())
            if (slot.hash != 0 && slot.value != nullptr) add(slot.value->Code());
    }
    for (int32_t i = 0; i < Script_GetCount(); ++i) {
        const CScript* script = Script_GetByIndex(i);
        if (script != nullptr) add(script->GetCode());
    }
    for (int32_t i = 0; i < Room_Count(); ++i) {
        const CRoom* room = Room_GetByIndex(i);
        if (room != nullptr) add(room->m_creationCode);
    }
    return codes;
}

void WriteObjects(DebugAnswer& out)
{
    out.U32(kTagObjects);
    // Null objects are skipped below, so the final count can be smaller than Object_Count() and is
    // known only after the loop.
    const size_t countAt = out.Size();
    out.U32(0);
    uint32_t written = 0;
    const int32_t count = Object_Count();
    for (int32_t index = 0; index < count; ++index) {
        const CObject* object = Object_Find(index);
        if (object == nullptr) continue;
        out.U32(uint32_t(object->m_index));
        out.U32(object->m_flags);
        out.U32(uint32_t(object->m_spriteIndex));
        out.U32(uint32_t(object->m_maskIndex));
        out.U32(uint32_t(object->m_depth));
        out.U32(uint32_t(object->m_parentIndex));
        out.Text(object->Name());
        for (uint32_t type = 0; type < kEventTypes; ++type) {
            const size_t groupAt = out.Size();
            out.U32(0);
            uint32_t events = 0;
            for (const auto& slot : object->m_events.Slots()) {
                // The key holds the event type in its upper 32 bits and the number within that
                // type in its lower 32. Key 0x0000000300000002 lands in group 3 and is sent as 2.
                // Slots with hash 0 hold no entry.
                if (slot.hash == 0 || slot.value == nullptr || uint32_t(slot.key >> 32) != type) continue;
                const CCode* code = slot.value->Code();
                out.U32(uint32_t(slot.key));
                WriteCodeReference(out, code);
                // An event without code is still written and counted, with a null reference and
                // null text.
                out.Text(code != nullptr ? code->m_name : nullptr);
                ++events;
            }
            out.PatchU32(groupAt, events);
        }
        ++written;
    }
    out.PatchU32(countAt, written);
}

void WriteScripts(DebugAnswer& out)
{
    out.U32(kTagScripts);
    const int32_t count = Script_GetCount();
    out.U32(uint32_t(count));
    for (int32_t i = 0; i < count; ++i) {
        const CScript* script = Script_GetByIndex(i);
        const CCode* code = script != nullptr ? script->GetCode() : nullptr;
        // The record length depends on this test: a code index is followed by two addresses, while
        // 0xFFFFFFFF stands alone before the name. The mask clears the top bit, so 0x80000005 is
        // sent as 5 and no real index can be mistaken for the marker.
        if (script != nullptr && script->m_codeIndex != 0xFFFFFFFFu) {
            out.U32(script->m_codeIndex & 0x7FFFFFFFu);
            const uint8_t* bytes = code != nullptr && code->m_buffer != nullptr ? code->m_buffer->m_code : nullptr;
            out.U64(uint64_t(reinterpret_cast<uintptr_t>(bytes)));
            // The first address is the start of the code buffer, this one the script's own entry
            // point within it. Non-null bytes imply a non-null code, so m_entry can be read here.
            out.U64(bytes != nullptr ? uint64_t(reinterpret_cast<uintptr_t>(bytes + code->m_entry)) : 0);
        } else {
            out.U32(0xFFFFFFFFu);
        }
        out.Text(Script_GetName(i));
    }
}

void WriteFunctionNames(DebugAnswer& out)
{
    out.U32(kTagFunctions);
    const int32_t functions = Function_Count();
    out.U32(uint32_t(functions));
    for (int32_t i = 0; i < functions; ++i) {
        FunctionEntry* entry = nullptr;
        // A missing entry still sends a null text, because a function's id is not sent: it is the
        // position in this list.
        out.Text(Code_Function_GetEntry(i, &entry) && entry != nullptr ? Function_EntryName(entry) : nullptr);
    }
    const size_t namedAt = out.Size();
    out.S32(0);
    int32_t named = 0;
    const int32_t globals = Code_Variable_GlobalCount();
    for (int32_t slot = 0; slot < globals; ++slot) {
        const char* name = Code_Variable_GlobalName(slot);
        // Unnamed slots are dropped, so unlike the functions above each global carries its id
        // explicitly, and the count is patched in afterwards.
        if (name == nullptr || name[0] == '\0') continue;
        out.S32(FUNCTION_ID_FIRST_SCRIPT + slot);
        out.Text(name);
        ++named;
    }
    out.PatchU32(namedAt, uint32_t(named));
    // Variable ids from here up have not been named to the debugger. With 40 globals the ids
    // FUNCTION_ID_FIRST_SCRIPT + 0 to + 39 are covered and the limit becomes + 40. The instance
    // variable dump relies on this limit, so it has to be set whenever the names are sent.
    Debug_SetFirstUnnamedVariable(FUNCTION_ID_FIRST_SCRIPT + globals);
}

// Rooms with their creation code and their placed instances' creation code, named from the side
// file's table, whose names are taken in order across the rooms.
void WriteCreationCode(DebugAnswer& out)
{
    // Declared outside the room loop because the name table runs on from one room to the next;
    // resetting it per room would give later rooms the wrong names.
    size_t named = 0;
    out.U32(kTagCreationCode);
    const int32_t rooms = Room_Count();
    out.U32(uint32_t(rooms));
    for (int32_t i = 0; i < rooms; ++i) {
        const CRoom* room = Room_GetByIndex(i);
        out.Text(room != nullptr && !room->m_name.empty() ? room->m_name.c_str() : nullptr);
        if (room != nullptr && room->m_creationCode != nullptr) {
            WriteCodeReference(out, room->m_creationCode);
        } else {
            // A room without creation code sends only this marker, with no address after it,
            // unlike the 12 bytes of WriteCodeReference.
            out.U32(0xFFFFFFFFu);
        }
        const size_t count = out.Size();
        out.U32(0);
        uint32_t written = 0;
        if (room != nullptr && room->m_record != nullptr) {
            for (const RoomInstanceRecord& placed : room->m_record->instances) {
                const CCode* code = placed.id >= 0 ? Code_GetByIndex(placed.creationCode) : nullptr;
                // The skip comes before a name is taken, so a placement without code uses none up.
                // If the first and third of three placements have code, they take names 0 and 1.
                if (code == nullptr || code->m_index < 0) continue;
                WriteCodeReference(out, code);
                out.Text(DebugInfo_CreationCodeName(named++));
                out.U32(uint32_t(placed.id));
                ++written;
            }
        }
        out.PatchU32(count, written);
    }
}

// The code a timeline moment runs: its event's, or the script's it names (an odd entry).
const CCode* MomentCode(uintptr_t entry)
{
    // An entry is either a CEvent pointer, which is even through alignment, or a script number
    // shifted left by one with the low bit set. The low bit has to be tested before the value is
    // used as a pointer.
    if (entry == 0) return nullptr;
    if ((entry & 1) == 0) return reinterpret_cast<const CEvent*>(entry)->Code();
    // Entry 11 gives script 5. The number may also be an id counted from FUNCTION_ID_FIRST_SCRIPT,
    // which the next step reduces to a plain index, so both forms reach the same script.
    int32_t script = int32_t(intptr_t(entry) >> 1);
    if (script >= FUNCTION_ID_FIRST_SCRIPT) script -= FUNCTION_ID_FIRST_SCRIPT;
    const CScript* found = Script_GetByIndex(script);
    return found != nullptr ? found->GetCode() : nullptr;
}

void WriteTimelines(DebugAnswer& out)
{
    out.U32(kTagTimelines);
    const int32_t count = TimeLine_GetCount();
    out.U32(uint32_t(count));
    for (int32_t i = 0; i < count; ++i) {
        const CTimeLine* timeline = TimeLine_Exists(i) ? TimeLine_GetByIndex(i) : nullptr;
        out.Text(timeline != nullptr ? TimeLine_GetName(i) : "<undefined>");
        const int32_t moments = timeline != nullptr ? timeline->GetMomentCount() : 0;
        out.U32(uint32_t(moments));
        for (int32_t m = 0; m < moments; ++m) {
            out.U32(uint32_t(timeline->GetMomentTime(m)));
            WriteCodeReference(out, MomentCode(timeline->GetMomentEvent(m)));
        }
    }
}

} // namespace

// Takes no ownership; passing null detaches the current table.
void Debug_SetProgramStrings(const std::vector<std::string>* strings)
{
    s_programStrings = strings;
}

const std::vector<std::string>* Debug_ProgramStrings()
{
    return s_programStrings;
}

const char* Debug_TypeSuffix(uint32_t type)
{
    // Indexed by the 4-bit type field; the mask keeps any argument inside the 16 entries, and
    // types 10 to 14 have no suffix.
    static const char* const kSuffixes[16] = {".d", ".f", ".i", ".l", ".b", ".v", ".s", ".ds",
                                              ".~", ".u", "",   "",   "",   "",   "",   ".e"};
    return kSuffixes[type & 0xF];
}

// Appends one line for the instruction at offset and returns where the next one starts. With a
// negative offset or fewer than 4 bytes left it appends nothing and returns length, which ends a
// caller's loop.
int32_t Debug_Disassemble(const uint8_t* code, int32_t length, int32_t offset, std::string* line)
{
    if (offset < 0 || offset + 4 > length) return length;
    uint32_t word;
    std::memcpy(&word, code + offset, 4);
    const uint8_t b = VM_OpcodeByte(word);
    const uint32_t t1 = VM_FirstType(word);
    const uint32_t t2 = VM_SecondType(word);
    // The interpreter's widths: a debugger program's ds push carries its 4-byte index, which the
    // data file's walk does not know.
    int32_t next = offset + 4 + int32_t(VM_HasOperand(word) ? VM_InterpreterOperandSize(t1) : 0);
    // The operand would run past the end of the code. The bytes that exist are still dumped in
    // hex, but the operand is not decoded, as that would read beyond the buffer.
    const bool cut = next > length;
    if (cut) next = length;

    AppendFormat(line, "[%08x] %08x : ", uint32_t(reinterpret_cast<uintptr_t>(code + offset)), uint32_t(offset));
    // Counted from the offset field ("%08x : " is 11 characters), leaving out the bracketed
    // address. An instruction with an 8-byte operand dumps 12 bytes and reaches column 35, just
    // short of the 36 where the name starts.
    int32_t column = 11;
    for (int32_t i = offset; i < next; ++i) {
        AppendFormat(line, "%02x", code[i]);
        column += 2;
    }
    Pad(line, &column, 36);
    const char* name = VM_OpcodeName(b, word & 0xFFFF);
    line->append(name);
    column += int32_t(std::strlen(name));
    // Opcodes with bit 0x20 are branches and show no types; of the rest, those with bit 0x80 show
    // only the first type and the others show both.
    if ((b & 0x20) == 0) {
        line->append(Debug_TypeSuffix(t1));
        column += 2;
        if ((b & 0x80) == 0) {
            line->append(Debug_TypeSuffix(t2));
            column += 2;
        }
    }
    Pad(line, &column, 46);
    if (!cut) AppendOperand(line, word, code + offset + 4, offset);
    line->push_back('\n');
    return next;
}

std::string Debug_DisassembleCode(const uint8_t* code, int32_t length)
{
    std::string listing;
    // Each call moves at least 4 bytes on or returns length, so the loop ends even on a truncated
    // last instruction.
    for (int32_t offset = 0; offset < length;) offset = Debug_Disassemble(code, length, offset, &listing);
    return listing;
}

void Debug_SendGameData(ptSocket* socket)
{
    DebugAnswer out(DEBUG_CMD_GAME_DATA);
    out.U32(kTagVersion);
    out.U32(kProtocolVersion);
    out.U32(uint32_t(OS_GetType()));

    out.U32(kTagCode);
    // Collected before anything is written because the count precedes the entries; here the size
    // is known, so no patching is needed.
    const std::vector<const CCode*> codes = ReachableCode();
    const int32_t codeCount = int32_t(codes.size());
    out.U32(uint32_t(codeCount));
    for (const CCode* code : codes) {
        out.U32(uint32_t(code->m_index));
        out.Text(code->m_name);
    }
    g_DebugConsole->Output("%d code buffers added (%d)\n", codeCount, int32_t(out.Size()));

    // The section order is part of the format. WriteFunctionNames also updates the limit for
    // unnamed variables, so building this answer changes what later variable dumps send.
    WriteObjects(out);
    WriteScripts(out);
    WriteFunctionNames(out);
    WriteCreationCode(out);
    WriteTimelines(out);
    out.Send(socket);
}

#include "runner/data/Code.h"

// Occurrence chains: bytecode names a variable or function at every place it is used, and each
// place holds the step to the next one. The chains are planned in full against an overlay of the
// words already rewritten (a chain may pass a word another chain rewrote), checking every place
// against the image; the image is written only when every chain of the chunk lies inside it.

#include <cstring>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Console.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/ObjectBase.h"
#include "core/VariableNames.h"
#include "runner/data/CommandLine.h"
#include "runner/data/LayoutReader.h"

namespace {

CompiledLinkFiller s_filler = nullptr;
CompiledCodeLink s_link{};
bool s_codeChunkPresent = false;
// Set when the data file's code entries carry bytecode: no code object binds a compiled entry.
bool s_bytecodeFile = false;
std::vector<BytecodeEntry> s_bytecodeEntries;
// Set when this load's VARI chunk sized the variable registry. Sizing it again would empty it
// and lose the ids the chunk's references were given.
bool s_registrySizedByChunk = false;

CCode* s_listHead = nullptr;
int32_t s_listCount = 0;
std::vector<CCode*> s_table; // capacity() is the table's capacity, grown by the rule in Code_Add

constexpr const char* kScriptPrefix = "twl_Script";
constexpr const char* kGlobalScriptPrefix = "twl_GlobalScript";
constexpr const char* kObjectEventPrefix = "twl_Object_";

bool StartsWith(const char* text, const char* prefix)
{
    return text != nullptr && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The shape of a compiled entry's function, which its name tells.
CodeKind EntryKindOf(const char* name)
{
    if (StartsWith(name, kGlobalScriptPrefix)) return CODE_KIND_GLOBAL_SCRIPT;
    if (StartsWith(name, kScriptPrefix)) return CODE_KIND_SCRIPT;
    if (StartsWith(name, kObjectEventPrefix)) return CODE_KIND_OBJECT_EVENT;
    return CODE_KIND_NONE;
}

int32_t SignExtend(uint32_t value, int bits)
{
    const uint32_t sign = 1u << (bits - 1);
    value &= (sign << 1) - 1;
    return int32_t((value ^ sign) - sign);
}

class OccurrencePlan {
public:
    explicit OccurrencePlan(DataReader& chunk)
        : m_chunk(chunk), m_budget(chunk.Image().size / 4) // one place per instruction word at most
    {}

    // The word as it stands after the writes planned so far.
    uint32_t Read(size_t offset)
    {
        const auto planned = m_words.find(offset);
        return planned != m_words.end() ? planned->second : m_chunk.U32At(offset);
    }
    void Write(size_t offset, uint32_t word) { m_words[offset] = word; }

    // Walks count places from first: at each, rewrite(old word at place + wordOffset) gives the
    // new word and next(old word) the step to the following place.
    template <class Rewrite, class Step>
    bool Walk(const char* name, uint32_t count, uint32_t first, size_t wordOffset, Rewrite rewrite, Step step)
    {
        if (count > m_budget) {
            m_chunk.Fail("\"%s\" claims %u places, more than the data file can hold", name, count);
            return false;
        }
        m_budget -= count;
        int64_t place = first;
        for (uint32_t i = 0; i < count; ++i) {
            if (place < 0 || !m_chunk.Contains(size_t(place) + wordOffset, 4)) {
                m_chunk.Fail("a place of \"%s\" lies outside the data file", name);
                return false;
            }
            const size_t at = size_t(place) + wordOffset;
            const uint32_t old = Read(at);
            Write(at, rewrite(old));
            place += step(old);
        }
        return true;
    }

    void Apply()
    {
        for (const auto& [offset, word] : m_words) std::memcpy(m_chunk.Image().base + offset, &word, 4);
    }

private:
    DataReader& m_chunk;
    size_t m_budget;
    std::unordered_map<size_t, uint32_t> m_words;
};

struct Reference {
    const char* name;
    uint32_t count;
    uint32_t first;
    int32_t id = -1;
};

// The next reference record. A record without a name fails the reader unless the caller may take
// it as the end (*ended, the new code format's VARI).
bool ReadReference(DataReader& chunk, bool newFormatVariable, Reference* reference, bool* ended = nullptr)
{
    ReferenceRecord record;
    if (!Layout_Read(chunk, record, newFormatVariable)) return false;
    if (record.name == nullptr) {
        if (ended != nullptr) {
            *ended = true;
            return true;
        }
        chunk.Fail("a reference without a name");
        return false;
    }
    *reference = {record.name, record.occurrences, record.first.value};
    return true;
}

// Raises the load error; false, for the caller to return.
bool Unresolved(const char* format, const char* name)
{
    char message[1024];
    std::snprintf(message, sizeof message, format, name);
    Error_RaiseMessage(message);
    return false;
}

void LinkIntoList(CCode* code)
{
    code->m_next = s_listHead;
    s_listHead = code;
    ++s_listCount;
}

void UnlinkFromList(CCode* code)
{
    for (CCode** at = &s_listHead; *at != nullptr; at = &(*at)->m_next) {
        if (*at == code) {
            *at = code->m_next;
            --s_listCount;
            return;
        }
    }
}

} // namespace

CCode::CCode(int32_t index, int32_t kind) : m_kind(kind + 1)
{
    RValue_MakeUnset(&m_constant);
    m_index = index == -1 ? -1 : int32_t(uint32_t(index) & ~CODE_INDEX_FLAG);
    if (index != -1 && (uint32_t(index) & CODE_INDEX_FLAG) != 0) m_flags |= CODE_INDEX_FLAG;
    // An index beyond the compiled table names no function: such a code object runs nothing.
    if (!s_bytecodeFile && m_index >= 0 && uint32_t(m_index) < s_link.entryCount && s_link.entries != nullptr)
        Bind(&s_link.entries[m_index]);
    LinkIntoList(this);
}

void CCode::Bind(CompiledCodeEntry* entry)
{
    m_compiled = entry;
    m_name = entry->name;
    m_entryKind = EntryKindOf(m_name);
    m_isScript = m_entryKind == CODE_KIND_SCRIPT || m_entryKind == CODE_KIND_GLOBAL_SCRIPT;
}

CCode::~CCode()
{
    if (m_notListed == 0) UnlinkFromList(this);
    RValue_Free(&m_constant);
}

void Code_SetLinkFiller(CompiledLinkFiller filler)
{
    s_filler = filler;
}

void Code_FillLink()
{
    s_link = CompiledCodeLink{};
    s_registrySizedByChunk = false;
    if (s_filler != nullptr) s_filler(&s_link); // its answer means nothing
}

const CompiledCodeLink& Code_Link()
{
    return s_link;
}

bool Code_HasCompiledCode()
{
    return s_link.entryCount > 0 && s_link.entries != nullptr;
}

void Code_SetCodeChunkPresent(bool present)
{
    s_codeChunkPresent = present;
}

bool CODE_Load(DataReader& chunk, std::string* mismatch)
{
    s_codeChunkPresent = true;
    s_bytecodeFile = false;
    s_bytecodeEntries.clear();
    const uint32_t count = chunk.U32();
    if (!chunk.CountFits(count, 4)) return false;
    std::vector<uint32_t> offsets(count);
    for (uint32_t& offset : offsets) offset = chunk.U32();
    if (chunk.Failed()) return false;
    constexpr size_t kRecordSize = Layout_Size<CodeEntryRecord>();
    std::vector<BytecodeEntry> entries(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (offsets[i] == 0) continue;
        DataReader record = chunk.RecordAt(offsets[i], kRecordSize);
        CodeEntryRecord entry;
        if (!Layout_Read(record, entry)) return false;
        entries[i].name = entry.name != nullptr ? entry.name : "";
        entries[i].length = entry.length;
        if (entry.length == 0) continue;
        DataReader more = chunk.RecordAt(offsets[i] + uint32_t(kRecordSize), Layout_Size<BytecodeEntryRecord>());
        if (!Layout_Read(more, entries[i].record)) return false;
        s_bytecodeFile = true;
    }
    if (s_bytecodeFile) {
        // The records are the interpreter's; no compiled entry is bound by position.
        s_bytecodeEntries = std::move(entries);
        return true;
    }
    if (!Code_HasCompiledCode()) return true;
    for (uint32_t i = 0; i < count; ++i) {
        if (offsets[i] == 0) continue;
        const char* name = entries[i].name;
        if (i >= s_link.entryCount) {
            *mismatch = "code entry " + std::to_string(i) + " of the data file is " + name + ", beyond the program's " +
                        std::to_string(s_link.entryCount) + " entries";
            return false;
        }
        const char* own = s_link.entries[i].name != nullptr ? s_link.entries[i].name : "";
        if (std::strcmp(name, own) != 0) {
            *mismatch = "code entry " + std::to_string(i) + " of the data file is " + name + ", but the program's is " +
                        own;
            return false;
        }
    }
    return true;
}

bool Code_IsBytecodeFile()
{
    return s_bytecodeFile;
}

const std::vector<BytecodeEntry>& Code_BytecodeEntries()
{
    return s_bytecodeEntries;
}

CodeHooks& Code_Hooks()
{
    static CodeHooks hooks;
    return hooks;
}

bool VARI_Load(DataReader& chunk, bool newCodeFormat)
{
    // Too short for a header and one record: nothing to bind.
    if (chunk.Remaining() <= 31) {
        Code_Variable_Init(0, 0);
        s_registrySizedByChunk = true;
        return true;
    }
    const size_t recordSize = newCodeFormat ? VARIABLE_RECORD_SIZE_NEW : REFERENCE_RECORD_SIZE;
    VariableHeaderRecord header;
    if (newCodeFormat) Layout_Read(chunk, header);
    std::vector<Reference> references;
    bool ended = false;
    while (!ended && chunk.Remaining() >= recordSize) {
        Reference reference;
        if (!ReadReference(chunk, newCodeFormat, &reference, newCodeFormat ? &ended : nullptr)) return false;
        if (!ended) references.push_back(reference);
    }
    if (chunk.Failed()) return false;

    // The global count sizes the registry; globals are among the chunk's records, so a larger
    // count is no count at all.
    const uint32_t globalCount = header.globalCount;
    if (globalCount > (chunk.End() - chunk.Begin()) / recordSize) {
        chunk.Fail("the global variable count %u is more than the chunk's records", globalCount);
        return false;
    }
    Code_Variable_SetOldLayout(!newCodeFormat);
    if (newCodeFormat) {
        Code_Variable_Init(int32_t(globalCount), int32_t((chunk.End() - chunk.Begin() + 7) / VARIABLE_RECORD_SIZE_NEW));
        s_registrySizedByChunk = true;
    }
    for (Reference& reference : references) {
        reference.id = newCodeFormat ? Code_Variable_FindOrAdd(reference.name)
                                     : Code_Variable_FindBuiltIn(reference.name);
        if (reference.id < 0) return Unresolved("Error on load\nUnable to find variable %s\n", reference.name);
    }

    OccurrencePlan plan(chunk);
    const int stepBits = newCodeFormat ? VARIABLE_OCCURRENCE_STEP_BITS_NEW : VARIABLE_OCCURRENCE_STEP_BITS_OLD;
    for (const Reference& reference : references) {
        const uint32_t id = uint32_t(reference.id);
        const bool inside = plan.Walk(
            reference.name, reference.count, reference.first, VARIABLE_OCCURRENCE_WORD,
            [id](uint32_t old) { return (old & VARIABLE_OCCURRENCE_KEPT_BITS) | (id & VARIABLE_OCCURRENCE_ID_BITS); },
            [stepBits](uint32_t old) { return SignExtend(old, stepBits); });
        if (!inside) return false;
    }
    plan.Apply();
    return true;
}

bool FUNC_Load(DataReader& chunk, bool newCodeFormat)
{
    uint32_t count = 0;
    if (newCodeFormat) {
        count = chunk.U32();
        if (!chunk.CountFits(count, REFERENCE_RECORD_SIZE)) return false;
    } else {
        count = uint32_t(chunk.Remaining() / REFERENCE_RECORD_SIZE);
    }
    std::vector<Reference> references(count);
    for (Reference& reference : references)
        if (!ReadReference(chunk, false, &reference)) return false;
    const size_t localsOffset = chunk.Position();
    const size_t localsLength = chunk.Remaining();
    if (chunk.Failed()) return false;

    for (Reference& reference : references) {
        if (!Code_Function_Find(reference.name, &reference.id))
            return Unresolved("Error on load\nUnable to find function %s\n", reference.name);
    }
    OccurrencePlan plan(chunk);
    const size_t wordOffset = newCodeFormat ? FUNCTION_OCCURRENCE_WORD_NEW : FUNCTION_OCCURRENCE_WORD_OLD;
    for (const Reference& reference : references) {
        const uint32_t id = uint32_t(reference.id);
        const bool inside = plan.Walk(
            reference.name, reference.count, reference.first, wordOffset, [id](uint32_t) { return id; },
            [](uint32_t old) { return int32_t(old); });
        if (!inside) return false;
    }
    plan.Apply();
    if (newCodeFormat && localsLength > 0)
        return Code_Variable_ReadLocalsTable(chunk.Image().base, chunk.Image().size, localsOffset, localsLength);
    return true;
}

void Code_BindGlobalLinks()
{
    if (GlobalObject != nullptr) return; // a later load of the same pass keeps the first binding
    const int32_t globalCount = int32_t(s_link.globalCount);
    const int32_t instanceCount = int32_t(s_link.instanceCount);
    if ((globalCount > 0 || instanceCount > 0) && !s_registrySizedByChunk)
        Code_Variable_Init(globalCount, instanceCount);
    if (s_link.variableLinks == nullptr) return;
    for (int32_t i = 0; i < globalCount && s_link.variableLinks[i] != nullptr; ++i) {
        LinkEntry* link = s_link.variableLinks[i];
        link->value = Code_Variable_FindOrAddGlobal(link->name);
        Code_Variable_AddGlobalName(link->name, link->value);
    }
}

void Code_BindRemainingLinks()
{
    for (LinkEntry** at = s_link.variableLinks; at != nullptr && *at != nullptr; ++at) {
        LinkEntry* link = *at;
        if (link->value < VARIABLE_ID_FIRST_NAMED) {
            link->value = Code_Variable_FindBuiltIn(link->name);
        } else {
            Code_Variable_AddFixed(link->name, link->value);
        }
    }
    std::set<std::string> missing;
    for (LinkEntry** at = s_link.functionLinks; at != nullptr && *at != nullptr; ++at) {
        int32_t id = -1;
        if (!Code_Function_Find((*at)->name, &id) && missing.insert((*at)->name).second)
            g_ErrorConsole->Output("The compiled code calls %s, which is no built-in, script or extension function\n",
                                   (*at)->name);
        (*at)->value = id;
    }
    for (uint32_t i = 0; i < s_link.entryCount && s_link.entries != nullptr; ++i) {
        CompiledCodeEntry& entry = s_link.entries[i];
        if (entry.ownLink == nullptr) continue;
        int32_t id = -1;
        if (Code_Function_Find(entry.name, &id) && id > 0) entry.ownLink->value = id;
    }
}

int32_t Code_Add(int32_t index, int32_t kind)
{
    if (s_table.size() + 1 > s_table.capacity()) {
        size_t grown = (s_table.capacity() * 3 + 1) / 2;
        if (s_table.capacity() == 0) grown = s_link.entryCount;
        // An empty table with no compiled entries would otherwise grow to nothing.
        if (grown < s_table.size() + 1) grown = s_table.size() + 1;
        s_table.reserve(grown);
    }
    CCode* code = nullptr;
    const bool anyCode = s_codeChunkPresent || Code_HasCompiledCode();
    if (anyCode && index != -1) code = new CCode(index, kind);
    s_table.push_back(code);
    return int32_t(s_table.size()) - 1;
}

CCode* Code_GetByIndex(int32_t slot)
{
    if (slot < 0 || size_t(slot) >= s_table.size()) return nullptr;
    return s_table[size_t(slot)];
}

int32_t Code_TableCount()
{
    return int32_t(s_table.size());
}

int32_t Code_TableCapacity()
{
    return int32_t(s_table.capacity());
}

int32_t Code_ListCount()
{
    return s_listCount;
}

bool Code_Execute(PTObjectBase* self, PTObjectBase* other, CCode* code, RValue* result, int /*argc*/)
{
    if (!g_Switches.codeExecution || code == nullptr) return true;
    if (s_bytecodeFile && code->m_kind != CODE_CONSTANT) {
        Code_Hooks().runBytecode(self, other, code, result, 0, nullptr); // events take no arguments
        return true;
    }
    if (code->m_kind == CODE_RUNS_FUNCTION || code->m_kind == CODE_RUNS_FUNCTION_TOO) {
        const CompiledCodeEntry* entry = code->m_compiled;
        if (entry == nullptr || entry->function == nullptr) return true;
        switch (code->m_entryKind) {
        case CODE_KIND_GLOBAL_SCRIPT:
            reinterpret_cast<GlobalScriptFunction>(entry->function)(self, other, result);
            break;
        case CODE_KIND_SCRIPT:
            reinterpret_cast<CompiledFunction>(entry->function)(self, other, result, 0, nullptr);
            break;
        case CODE_KIND_OBJECT_EVENT:
            reinterpret_cast<EventFunction>(entry->function)(self, other);
            break;
        }
    } else if (code->m_kind == CODE_CONSTANT) {
        RValue_Assign(result, &code->m_constant);
    }
    return true;
}

bool Code_ExecuteOrFail(PTObjectBase* self, PTObjectBase* other, CCode* code, RValue* result, int argc)
{
    return Code_Execute(self, other, code, result, argc);
}

bool Code_ExecuteOrError(PTObjectBase* self, PTObjectBase* other, CCode* code, RValue* result, int argc)
{
    return Code_Execute(self, other, code, result, argc);
}

void Code_Free()
{
    for (CCode* code : s_table) delete code;
    s_table.clear();
    s_table.shrink_to_fit();
    s_link = CompiledCodeLink{};
    s_codeChunkPresent = false;
    s_registrySizedByChunk = false;
    s_bytecodeFile = false;
    s_bytecodeEntries.clear();
    Code_Hooks().freeBytecode();
}

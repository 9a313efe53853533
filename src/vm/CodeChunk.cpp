#include "vm/CodeChunk.h"

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "core/BuiltinVariables.h"
#include "core/FunctionTable.h"
#include "core/VariableNames.h"
#include "runner/data/Code.h"
#include "runner/data/DataReader.h"
#include "runner/data/DebugInfo.h"
#include "runner/data/StringTable.h"
#include "runner/world/Script.h"
#include "vm/VMBuffer.h"
#include "vm/VMExec.h"
#include "vm/VMVerify.h"

namespace {

std::vector<std::unique_ptr<VMBuffer>> s_buffers; // by code index; null: no bytecode

bool FunctionExists(int32_t id)
{
    if (id < 0) return false;
    if (id < FUNCTION_ID_FIRST_SCRIPT) {
        FunctionEntry* entry = nullptr;
        return Code_Function_GetEntry(id, &entry);
    }
    // An extension id that names no function of the extensions calls nothing.
    if (id >= FUNCTION_ID_FIRST_EXTENSION) return true;
    return Script_HasIndex(id - FUNCTION_ID_FIRST_SCRIPT);
}

// A built-in variable's position, or a named id the registry holds a name for.
bool VariableExists(int32_t id)
{
    if (id < 0) return false;
    if (id < VARIABLE_ID_FIRST_NAMED) return id < BuiltinVariable_Count();
    return std::strcmp(Code_Variable_GetName(nullptr, id), "<unknown variable>") != 0;
}

std::string EntryLabel(size_t index, const BytecodeEntry& entry)
{
    return "code entry " + std::to_string(index) + " (" + entry.name + ")";
}

} // namespace

bool CodeChunk_Load(const DataImage& image, std::string* error)
{
    CodeChunk_Free();
    if (!Code_IsBytecodeFile()) return true;
    const std::vector<BytecodeEntry>& entries = Code_BytecodeEntries();

    // Entries over one block are verified together, from every entry position they name.
    struct Block {
        uint32_t length = 0;
        std::vector<uint32_t> entries;
        std::vector<size_t> indices;
    };
    std::map<uint32_t, Block> blocks;
    for (size_t i = 0; i < entries.size(); ++i) {
        const BytecodeEntry& entry = entries[i];
        if (entry.length == 0) continue;
        const uint32_t at = entry.record.block.value;
        if (at > image.size || entry.length > image.size - at || entry.length % 4 != 0) {
            *error = EntryLabel(i, entry) + ": its block of " + std::to_string(entry.length) + " bytes at " +
                     std::to_string(at) + " lies outside the data file or is not whole words";
            return false;
        }
        Block& block = blocks[at];
        if (!block.indices.empty() && block.length != entry.length) {
            *error = EntryLabel(i, entry) + ": its block at " + std::to_string(at) + " is " +
                     std::to_string(entry.length) + " bytes long, but " + EntryLabel(block.indices[0], entries[block.indices[0]]) +
                     " says " + std::to_string(block.length);
            return false;
        }
        block.length = entry.length;
        block.entries.push_back(entry.record.entry);
        block.indices.push_back(i);
    }
    VMVerifyTables tables;
    tables.stringCount = uint32_t(StringTable_Count());
    tables.functionExists = FunctionExists;
    tables.variableExists = VariableExists;
    std::vector<std::unique_ptr<VMBuffer>> made(entries.size());
    for (auto& [at, block] : blocks) {
        // The handlers read whole words: a block off a word boundary in the image runs from a copy.
        uint8_t* code = image.base + at;
        std::unique_ptr<uint8_t[]> copy;
        if (reinterpret_cast<uintptr_t>(code) % 4 != 0) {
            copy = std::make_unique<uint8_t[]>(block.length);
            std::memcpy(copy.get(), code, block.length);
            code = copy.get();
        }
        // Each entry on its own, so that a fault reached from one entry names that entry.
        for (size_t k = 0; k < block.indices.size(); ++k) {
            std::string fault;
            if (!VM_Verify(code, block.length, {block.entries[k]}, tables, &fault)) {
                *error = EntryLabel(block.indices[k], entries[block.indices[k]]) + ": " + fault;
                return false;
            }
        }
        for (size_t k = 0; k < block.indices.size(); ++k) {
            const BytecodeEntryRecord& record = entries[block.indices[k]].record;
            const int32_t length = int32_t(block.length);
            made[block.indices[k]] =
                k == 0 && copy != nullptr
                    ? std::make_unique<VMBuffer>(std::move(copy), length, int32_t(record.locals), int32_t(record.arguments))
                    : std::make_unique<VMBuffer>(code, length, int32_t(record.locals), int32_t(record.arguments));
        }
    }
    s_buffers = std::move(made);
    return true;
}

void CodeChunk_Free()
{
    s_buffers.clear();
}

VMBuffer* CodeChunk_Buffer(int32_t index)
{
    if (index < 0 || size_t(index) >= s_buffers.size()) return nullptr;
    return s_buffers[size_t(index)].get();
}

bool CodeChunk_Bind(CCode* code)
{
    if (code == nullptr) return false;
    if (code->m_buffer != nullptr) return true;
    VMBuffer* buffer = CodeChunk_Buffer(code->m_index);
    if (buffer == nullptr) return false;
    const BytecodeEntry& entry = Code_BytecodeEntries()[size_t(code->m_index)];
    code->m_buffer = buffer;
    code->m_entry = int32_t(entry.record.entry);
    code->m_locals = entry.record.locals;
    code->m_arguments = entry.record.arguments & VM_ARGUMENTS_COUNT_MASK;
    code->m_name = entry.name;
    // The side file's source text, which the debugger's steps and the error reports read lines of.
    if (const char* text = DebugInfo_SourceText(code->m_index)) code->m_text = text;
    return true;
}

void CodeChunk_Execute(PTObjectBase* self, PTObjectBase* other, CCode* code, RValue* result, int argc, RValue* args)
{
    if (!CodeChunk_Bind(code)) return;
    VM::Exec(code, self, other, result, nullptr, args != nullptr ? argc : 0, args);
}

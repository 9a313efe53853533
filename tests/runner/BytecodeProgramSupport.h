#pragma once
// Assembled programs run by the loader and the interpreter, for the bytecode tests: a listing
// (tools/pack/Assembler.h) packed into a data file with its code entries, the FUNC and VARI
// chains of their calls and variables and the string table of their texts, loaded through both
// passes; every entry named twl_Script_<name> is a script of the file, in listing order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Assembler.h"
#include "MiniProgramSupport.h"
#include "runner/data/Code.h"
#include "runner/world/Script.h"
#include "vm/CodeChunk.h"
#include "vm/VMExec.h"

inline std::vector<AssembledEntry> AssembleForTest(const std::string& listing)
{
    std::vector<AssembledEntry> entries;
    std::string error;
    EXPECT_TRUE(Assembler_Assemble(listing, "test.code", &entries, &error)) << error;
    return entries;
}

// The data file of a listing; general.formatVersion chooses the code format.
inline std::vector<uint8_t> BytecodeImage(const std::string& listing, PackGeneral general = TestGeneral())
{
    const std::vector<AssembledEntry> entries = AssembleForTest(listing);
    std::vector<PackScript> scripts;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name.rfind("twl_Script_", 0) == 0) scripts.push_back({entries[i].name, uint32_t(i), true});
    DataFileWriter file;
    Pack_WriteGeneralInfo(file, general);
    const PackBytecodeReferences named = Pack_WriteBytecodeEntries(file, entries);
    Pack_WriteScripts(file, scripts);
    const bool newCodeFormat = general.formatVersion >= 15;
    Pack_WriteFunctions(file, named.functions, newCodeFormat);
    PackVariables vari;
    vari.newCodeFormat = newCodeFormat;
    vari.references = named.variables;
    Pack_WriteVariables(file, vari);
    return file.Finish();
}

// A program with compiled entries of its own (MiniProgramSupport.h) that loads bytecode files, so
// the tests see that the file's code, not the program's, runs.
class BytecodeProgramTest : public MiniProgramTest {
protected:
    // Loaded through both passes, the scripts bound as the game's start binds them.
    bool LoadListing(const std::string& listing) { return Load(BytecodeImage(listing)) && Script_Prepare(); }

    // The code index of the entry of that name; -1 for none.
    static int32_t EntryIndex(const std::string& name)
    {
        const std::vector<BytecodeEntry>& entries = Code_BytecodeEntries();
        for (size_t i = 0; i < entries.size(); ++i)
            if (name == entries[i].name) return int32_t(i);
        return -1;
    }

    // Runs the entry for self and other with the arguments (changes to them come back); its result.
    static RValue Run(const std::string& name, PTObjectBase* self = nullptr, PTObjectBase* other = nullptr,
                      std::vector<RValue> args = {})
    {
        RValue result;
        RValue_MakeReal(&result, -1234);
        const int32_t index = EntryIndex(name);
        VMBuffer* buffer = CodeChunk_Buffer(index);
        EXPECT_NE(buffer, nullptr) << "no bytecode entry " << name;
        if (buffer == nullptr) return result;
        const BytecodeEntry& entry = Code_BytecodeEntries()[size_t(index)];
        VM::Exec(buffer, int32_t(entry.record.entry), entry.name, self != nullptr ? self : GlobalObject,
                 other != nullptr ? other : GlobalObject, &result, nullptr, int32_t(args.size()), args.data());
        for (RValue& arg : args) RValue_Free(&arg);
        return result;
    }
};

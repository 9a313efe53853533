#pragma once
// The chunks that tie the data file to code: the code entries' names (CODE), the scripts (SCPT), the global-initialisation and
// game-end lists (GLOB, TWEN), the feature strings (FEAT), and the variable and function
// references (VARI, FUNC) with the occurrence chains they lead to.
//
// A code index names compiled entry i (or the CODE record i of a bytecode file); -1 is none.

#include <vector>

#include "runner/data/format/Layout.h"

// Bit 31 of a script's code index marks a constructor; the index is the rest.
constexpr uint32_t CODE_INDEX_FLAG = 0x80000000u;

// CODE: an offset table of code entry records, one per code index. A data file for compiled code
// names each entry it was packed against, so that the binding can refuse a file packed for another
// program (or before the program's entries changed), whose code indices would run the wrong
// bodies. The byte length is that of an entry's bytecode block, 0 for compiled code.
struct CodeEntryRecord {
    const char* name = nullptr;
    uint32_t length = 0;

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.name);
        visit(r.length);
    }
};

// A bytecode record (length above 0, new code format only) goes on after those two fields. Code
// entries whose functions lie in one block share it, each from its own entry position; a block
// starts on a 4-byte boundary.
struct BytecodeEntryRecord {
    uint16_t locals = 0;
    uint16_t arguments = 0; // the count in bits 0-12, its three flag bits above
    FileOffset block;       // the first byte of the block; length bytes of code from there
    uint32_t entry = 0;     // the function's first instruction, a byte position in the block

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.locals);
        visit(r.arguments);
        visit(r.block);
        visit(r.entry);
    }
};

// SCPT: an offset table of script records.
struct ScriptRecord {
    const char* name = nullptr; // "twl_Script_<name>" for compiled scripts
    // Without any code in the program or the file, the offset of the script's source text.
    uint32_t codeIndex = 0;

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.name);
        visit(r.codeIndex);
    }
};

// GLOB and TWEN: code indices, run in list order.
struct CodeListRecord {
    std::vector<int32_t> codeIndices;

    template <class Self, class Visit>
    static void Fields(Self& r, Visit& visit)
    {
        visit(r.codeIndices);
    }
};

// FEAT.
struct FeatureListRecord {
    std::vector<const char*> features;

    template <class Self, class Visit>
    static void Fields(Self& r, Visit& visit)
    {
        visit(r.features);
    }
};

// VARI in the new code format starts with this; the older format has no header.
struct VariableHeaderRecord {
    uint32_t globalCount = 0;
    uint32_t instanceCount = 0;     // the bytecode's
    uint32_t largestLocalCount = 0; // the bytecode's

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.globalCount);
        visit(r.instanceCount);
        visit(r.largestLocalCount);
    }
};

// A name that code refers to, and the first place where the code uses it: VARI records (the
// new code format's with two more words; there a record without a name ends the chunk) and
// FUNC records, which follow a u32 count in the new code format and fill the chunk in the older
// one. In the new code format FUNC ends with the code-locals table.
struct ReferenceRecord {
    const char* name = nullptr;
    uint32_t occurrences = 0;
    FileOffset first;

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit, bool newFormatVariable = false)
    {
        visit(r.name);
        if (newFormatVariable) visit.Skip(8);
        visit(r.occurrences);
        visit(r.first);
    }
};

constexpr size_t REFERENCE_RECORD_SIZE = Layout_Size<ReferenceRecord>(false);
constexpr size_t VARIABLE_RECORD_SIZE_NEW = Layout_Size<ReferenceRecord>(true);
static_assert(REFERENCE_RECORD_SIZE == 12 && VARIABLE_RECORD_SIZE_NEW == 20);

// Occurrence chains. Each place where code uses a variable holds, in its second word, the top
// bits of the instruction, and the step to the next place in the low bits; binding keeps the
// top bits and puts the variable's id in the low ones. A function's place holds the step in its
// own word (older format: in the word after the place), which binding replaces by the id.
constexpr size_t VARIABLE_OCCURRENCE_WORD = 4;
constexpr uint32_t VARIABLE_OCCURRENCE_KEPT_BITS = 0xF8000000u;
constexpr uint32_t VARIABLE_OCCURRENCE_ID_BITS = 0x07FFFFFFu;
constexpr int VARIABLE_OCCURRENCE_STEP_BITS_NEW = 28;
constexpr int VARIABLE_OCCURRENCE_STEP_BITS_OLD = 29;
constexpr size_t FUNCTION_OCCURRENCE_WORD_NEW = 0;
constexpr size_t FUNCTION_OCCURRENCE_WORD_OLD = 4;

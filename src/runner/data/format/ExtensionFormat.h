#pragma once
// The extension packages chunk (EXTN): an offset table of package records.
//
// A package record names a file list and an option list, each a u32 count and that many record
// offsets (0: an entry left fresh). A file record is followed by its function list: an i32 count
// (negative counts as 0) and that many function-record offsets. A function record is followed
// by its argument kinds: an i32 count A and A u32 kinds, of which the runner keeps 16. Every text
// is the absolute offset of zero-terminated text (0: none), every offset absolute; a list offset
// of 0 reads as an empty list.

#include "runner/data/format/Layout.h"

// Argument and result kinds.
constexpr uint32_t EXTENSION_VALUE_STRING = 1;
constexpr uint32_t EXTENSION_VALUE_REAL = 2;
// A function of this kind is defined with call type 0, any other with call type 1.
constexpr uint32_t EXTENSION_FUNCTION_KIND_CALL_TYPE_0 = 12;
// Option kinds; any other value has no value.
constexpr uint32_t EXTENSION_OPTION_BOOL = 0;
constexpr uint32_t EXTENSION_OPTION_REAL = 1;
constexpr uint32_t EXTENSION_OPTION_STRING = 2;
// Argument kinds kept per function.
constexpr int32_t EXTENSION_ARGUMENT_KINDS = 16;
// Function ids index dense tables: a chunk naming a larger one is refused.
constexpr int32_t EXTENSION_MAX_FUNCTION_ID = 100000;

struct ExtensionPackageRecord {
    const char* folder = nullptr;
    const char* name = nullptr;
    const char* third = nullptr; // kept, read by nothing
    FileOffset files;            // the file list
    FileOffset options;          // the option list

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.folder);
        visit(r.name);
        visit(r.third);
        visit(r.files);
        visit(r.options);
    }
};

// Followed by the function list.
struct ExtensionFileRecord {
    const char* fileName = nullptr;
    const char* finalFunction = nullptr;
    const char* initFunction = nullptr;
    uint32_t kind = 0; // kept, read by nothing

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.fileName);
        visit(r.finalFunction);
        visit(r.initFunction);
        visit(r.kind);
    }
};

// Followed by the argument kinds.
struct ExtensionFunctionRecord {
    const char* name = nullptr;
    int32_t id = 0;
    uint32_t kind = 0;
    uint32_t returnKind = EXTENSION_VALUE_REAL;
    const char* externalName = nullptr;

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.name);
        visit(r.id);
        visit(r.kind);
        visit(r.returnKind);
        visit(r.externalName);
    }
};

struct ExtensionOptionRecord {
    const char* name = nullptr;
    const char* value = nullptr;
    uint32_t kind = EXTENSION_OPTION_BOOL;

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.name);
        visit(r.value);
        visit(r.kind);
    }
};

#pragma once
// The extension packages chunk (EXTN): an offset table of package records.
//
// A package record names a file list and an option list, each a u32 count and that many record
// offsets (0: an entry left fresh). A file record is followed by its function list: an i32 count
// (negative counts as 0) and that many function-record offsets. A function record is followed
// by its argument kinds: an i32 count A and A u32 kinds, of which the runner keeps 16. Every text
// is the absolute offset of zero-terminated text (0: none), every offset absolute; a list offset
// of 0 reads as an empty list.

#include <string>
#include <string_view>
#include <vector>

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

// A file whose extension (after the last '.') begins with "twl" holds compiled scripts; every
// other file, one without any '.' included, is a native library.
inline bool Extension_IsScriptFileName(std::string_view name)
{
    const size_t dot = name.rfind('.');
    return dot != std::string_view::npos && name.substr(dot + 1, 3) == "twl";
}

// The names a library's file may have on Linux when the name the game gives (often a Windows
// "foo.dll") is not there: its stem as "libfoo.so", "foo.so", "foo_x64.so" and "libfoo_x64.so",
// in the same folder. A name without any '.' has none.
inline std::vector<std::string> Extension_LibraryNameVariants(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string bare = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = bare.rfind('.');
    if (dot == std::string::npos) return {};
    const std::string stem = bare.substr(0, dot);
    return {folder + "lib" + stem + ".so", folder + stem + ".so", folder + stem + "_x64.so",
            folder + "lib" + stem + "_x64.so"};
}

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

#pragma once
// The extension packages as the EXTN chunk describes them: packages of files (native libraries or
// script files), the functions each file offers scripts, and the package's options.
//
// Every text is the object's own copy; a text the chunk left out is none (null), which is not the
// same as empty. Child lists are owned and resized as the chunk gives their counts: new entries
// start fresh (no texts, a function with argument count -1 and every kind real).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runner/data/format/ExtensionFormat.h"

class CExtensionPackage;

// A text that may be none.
class ExtensionText {
public:
    void Set(const char* text);
    // Null for none.
    const char* Get() const { return m_text ? m_text->c_str() : nullptr; }
    bool IsEmpty() const { return !m_text || m_text->empty(); }
    bool Equals(const char* text) const { return m_text && text && *m_text == text; }

private:
    std::optional<std::string> m_text;
};

class CExtensionFunction {
public:
    ExtensionText m_name;         // the name scripts use
    ExtensionText m_externalName; // the name the library exports
    uint32_t m_kind = 0;          // EXTENSION_FUNCTION_KIND_CALL_TYPE_0 selects call type 0
    int32_t m_id = 0;             // scripts reach it as id + 500000
    int32_t m_argumentCount = -1;
    uint32_t m_returnKind = EXTENSION_VALUE_REAL;
    CExtensionPackage* m_package = nullptr; // set by the preparation; not owned

    // Kinds past the 16 kept read as real; setting one there does nothing.
    uint32_t GetArgumentKind(int32_t index) const;
    void SetArgumentKind(int32_t index, uint32_t kind);

private:
    std::array<uint32_t, EXTENSION_ARGUMENT_KINDS> m_argumentKinds = MakeRealKinds();
    static constexpr std::array<uint32_t, EXTENSION_ARGUMENT_KINDS> MakeRealKinds()
    {
        std::array<uint32_t, EXTENSION_ARGUMENT_KINDS> kinds{};
        kinds.fill(EXTENSION_VALUE_REAL);
        return kinds;
    }
};

class CExtensionFile {
public:
    ExtensionText m_fileName;
    uint32_t m_kind = 0;
    ExtensionText m_initFunction;  // none or empty: nothing runs at the game's start
    ExtensionText m_finalFunction; // none or empty: nothing runs at the game's end

    // A negative count counts as 0.
    void SetFunctionCount(int32_t count);
    int32_t GetFunctionCount() const { return int32_t(m_functions.size()); }
    // Null outside 0 to count - 1.
    CExtensionFunction* GetFunction(int32_t index) const;
    // A script file (its extension begins with "twl") holds compiled scripts, every other file
    // is a native library; a name without any '.' is a library.
    bool IsScriptFile() const;

private:
    std::vector<std::unique_ptr<CExtensionFunction>> m_functions;
};

class CExtensionOption {
public:
    ExtensionText m_name;
    ExtensionText m_value;
    uint32_t m_kind = EXTENSION_OPTION_BOOL;
};

class CExtensionPackage {
public:
    ExtensionText m_name;
    ExtensionText m_folder;
    ExtensionText m_third;

    void SetFileCount(int32_t count);
    int32_t GetFileCount() const { return int32_t(m_files.size()); }
    CExtensionFile* GetFile(int32_t index) const;
    void SetOptionCount(int32_t count);
    int32_t GetOptionCount() const { return int32_t(m_options.size()); }
    CExtensionOption* GetOption(int32_t index) const;

    // The first function (files in order, then functions in order) or option of that name, or
    // null.
    CExtensionFunction* FindFunction(const char* name) const;
    CExtensionOption* FindOption(const char* name) const;
    // The runner maker's own packages are not prepared.
    bool IsRunnerMakers() const { return m_folder.Equals("PeltoGames"); }

private:
    std::vector<std::unique_ptr<CExtensionFile>> m_files;
    std::vector<std::unique_ptr<CExtensionOption>> m_options;
};

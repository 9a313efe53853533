// Fuzz target: text files through the file_text_* built-ins as scripts read them. Byte 0 picks
// how the text is opened (bit 0: file_text_open_read on a file of the save area, else
// file_text_open_from_string) and the order in which the reads go round (bits 1 and 2); the rest
// is the file. The reads (read_string, read_real, eoln, readln) go round until eof, each
// answer's text or number taken; the file is closed, rewritten for the next input, and every
// file left open is closed after each input. Errors are suppressed, as a raise site must leave
// a sane state when its raise returns.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "FuzzSupport.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "lib/FileBuiltins.h"
#include "lib/LoadSave.h"

namespace {

namespace fs = std::filesystem;

fs::path s_root;
volatile uint32_t g_sink = 0;

const char* const kReads[] = {"file_text_read_string", "file_text_read_real", "file_text_eoln", "file_text_readln"};

// The built-in's result: its number (strings count their length), and the result freed.
double Call(const char* name, const RValue& argument)
{
    static std::vector<std::pair<const char*, int32_t>> found;
    int32_t index = -1;
    for (const auto& [known, at] : found)
        if (known == name) index = at;
    if (index < 0) {
        index = Function_FindBuiltin(name);
        if (index < 0) std::abort();
        found.emplace_back(name, index);
    }
    // Borrowed: the call copies the argument's bytes and takes no reference.
    RValue* args[1] = {const_cast<RValue*>(&argument)};
    RValue result;
    RValue_MakeUndefined(&result);
    CallBuiltinByIndex(nullptr, nullptr, &result, 1, index, args);
    double value = 0;
    if (result.Kind() == VALUE_REAL || result.Kind() == VALUE_BOOL)
        value = result.val;
    else if (result.Kind() == VALUE_STRING && result.AsString() != nullptr)
        value = double(std::strlen(result.AsString()));
    RValue_Free(&result);
    return value;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz_QuietConsoles();
    s_root = Fuzz_ScratchFolder("fuzz_textfile");
    fs::create_directories(s_root / "save");
    LoadSave_SetDirectories(s_root.c_str(), (s_root / "save").c_str());
    RegisterFileFunctions();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size < 1) return 0;
    ErrorSuppressionScope suppressed;
    const std::string text(reinterpret_cast<const char*>(input) + 1, size - 1);
    RValue source;
    if (input[0] & 1) {
        std::FILE* file = std::fopen((s_root / "save" / "in.txt").c_str(), "wb");
        if (file == nullptr) std::abort();
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
        RValue_MakeString(&source, "in.txt");
    } else {
        RValue_MakeString(&source, text.c_str());
    }
    RValue opened;
    RValue_MakeReal(&opened, Call((input[0] & 1) ? "file_text_open_read" : "file_text_open_from_string", source));
    RValue_Free(&source);
    double sum = 0;
    if (opened.val >= 0) {
        // Every round reads at least a line or stops at the end: the text ends within its bytes.
        const size_t first = size_t(input[0] >> 1) & 3;
        for (size_t step = 0; step <= 4 * (size + 1) && Call("file_text_eof", opened) == 0; ++step)
            sum += Call(kReads[(first + step) % 4], opened);
        Call("file_text_close", opened);
    }
    RValue_Free(&opened);
    uint64_t bits = 0;
    std::memcpy(&bits, &sum, sizeof bits); // read_real may give any double
    g_sink = uint32_t(bits);
    File_CloseAll();
    return 0;
}

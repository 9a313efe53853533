// Fuzz target: INI text through the reader and the writer. Any text is read without fault; and
// an entry the writer accepts reads back as itself: the input is split at its first two zero
// bytes into a section, a key and a value, written into an empty INI, and the written text is
// read again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "lib/IniFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz_QuietConsoles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size > IniFile::kIniMaxBytes) return 0;
    const std::string text(reinterpret_cast<const char*>(input), size);
    const std::unique_ptr<IniFile> read = IniFile::FromText(text);
    IniFile::FromText(read->Flush());

    const size_t first = text.find('\0');
    const size_t second = first == std::string::npos ? std::string::npos : text.find('\0', first + 1);
    if (second == std::string::npos) return 0;
    const std::string section = text.substr(0, first);
    const std::string key = text.substr(first + 1, second - first - 1);
    std::string value = text.substr(second + 1);
    value = value.substr(0, value.find('\0'));
    const std::unique_ptr<IniFile> written = IniFile::IniFileEmpty();
    if (!written->WriteString(section.c_str(), key.c_str(), value.c_str()) || section == "SYSTEM_COMMAND") return 0;
    // Between quotes of both kinds a value cannot be told from its quotes (no escapes exist).
    if (value.find('"') != std::string::npos && value.find('\'') != std::string::npos) return 0;
    const std::unique_ptr<IniFile> again = IniFile::FromText(written->Flush());
    const char* back = again->Read(section.c_str(), key.c_str());
    if (back == nullptr || value != back) std::abort();
    return 0;
}

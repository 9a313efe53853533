// Fuzz target: "options.ini" beside the data file, through the INI reader and the game options it
// sets. Each input starts from the options' defaults.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "lib/IniFile.h"
#include "runner/data/Options.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz_QuietConsoles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size > IniFile::kIniMaxBytes) return 0;
    g_Options = GameOptions{};
    Options_Reset();
    const std::unique_ptr<IniFile> ini = IniFile::FromText(std::string(reinterpret_cast<const char*>(input), size));
    if (!ini) return 0;
    std::vector<std::string> skipped;
    Options_ReadIni(*ini, &skipped);
    return 0;
}

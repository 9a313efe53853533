// Fuzz target: the command line, as one text, through the tokeniser and every switch. Each input
// starts from the default switches.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "runner/data/CommandLine.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz_QuietConsoles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    // The runner's line is a C text: it ends at the first zero byte.
    const std::string line(reinterpret_cast<const char*>(input), size);
    g_Switches = RunnerSwitches{};
    ParseCommandLine(line.c_str());
    CommandLineToken token;
    for (size_t position = 0, count = 0; line.c_str()[position] != '\0' && count < 256; ++count) {
        const size_t next = NextToken(position, line.c_str(), &token);
        if (next <= position) break;
        position = next;
    }
    return 0;
}

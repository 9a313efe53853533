// Fuzz target: the command line, as one text, through the tokeniser and every switch. Each input
// starts from the default switches. The switches are parsed, not handed to the consoles: those
// open the output files a line names, and a fuzzed line would make files wherever it pointed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
    RunnerSwitches switches;
    std::vector<std::string> tokens;
    std::string error;
    CommandLine_Parse(line.c_str(), &switches, &tokens, &error);
    CommandLineToken token;
    for (size_t position = 0, count = 0; line.c_str()[position] != '\0' && count < 256; ++count) {
        const size_t next = NextToken(position, line.c_str(), &token);
        if (next <= position) break;
        position = next;
    }
    return 0;
}

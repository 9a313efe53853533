// Fuzz target: "hiscore.dat" through the high-score reader. Any bytes leave a table whose file,
// written and read again, comes back byte for byte.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzSupport.h"
#include "lib/Highscore.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz_QuietConsoles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    Highscore_Init();
    Highscore_Decode(input, int64_t(size));
    const std::vector<uint8_t> written = Highscore_Encode();
    for (int position = 0; position <= kHighscorePlaces + 1; ++position) {
        Highscore_GetName(position);
        Highscore_GetValue(position);
    }
    Highscore_Init();
    Highscore_Decode(written.data(), int64_t(written.size()));
    if (Highscore_Encode() != written) std::abort();
    return 0;
}

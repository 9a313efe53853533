// Fuzz target: zip_unzip's extraction of an archive into the save area, over any bytes given as
// the archive. Every entry the archive lists is extracted as the built-in would; the save area is
// emptied after each input. A small total limit keeps each input's writing short.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "FuzzSupport.h"
#include "lib/LoadSave.h"
#include "lib/ZipUnzip.h"

namespace {

namespace fs = std::filesystem;

fs::path s_root;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz_QuietConsoles();
    s_root = Fuzz_ScratchFolder("fuzz_zip");
    fs::create_directories(s_root / "save");
    LoadSave_SetDirectories(s_root.c_str(), (s_root / "save").c_str());
    ZipUnzip_SetLimit(1 << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    const std::string archive = (s_root / "input.zip").string();
    std::FILE* file = std::fopen(archive.c_str(), "wb");
    if (file == nullptr) std::abort();
    std::fwrite(input, 1, size, file);
    std::fclose(file);
    char names[4][256];
    Command_ZipUnzip(archive.c_str(), "out", 4, 256, &names[0][0]);
    std::error_code error;
    fs::remove_all(s_root / "save", error);
    fs::create_directories(s_root / "save", error);
    return 0;
}

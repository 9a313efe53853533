// Fuzz target: the extension packages chunk. The input is a whole "FORM" image; its EXTN chunk goes
// through the reader as the loader hands it over, then every package, file, function and option
// it accepted is read back through the lookups and the option queries of the extension built-ins.
//
// Seeds: "-write_seeds=<folder>" writes data images with the packer's extension writer (the fuzz
// build runs it; fuzz/README.md).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzDataImage.h"
#include "DataFileWriter.h"
#include "ExtensionWriter.h"
#include "FuzzSupport.h"
#include "asset/Extension.h"
#include "asset/ExtensionPackage.h"
#include "core/OwnedValue.h"
#include "runner/data/Container.h"
#include "runner/data/format/ContainerFormat.h"

namespace {

// Everything read back is summed and stored here once per input. The volatile store has to happen,
// so the compiler can't drop the reads that feed it; nothing checks the value.
volatile uint32_t g_sink = 0;

void WriteSeeds(const std::string& folder)
{
    PackExtension native;
    native.name = "Native";
    // The argument lists have two, three and eighteen entries here and none for in_script, so the
    // seeds cover an empty list as well as a long one.
    native.files = {{"libnative.dll",
                     "native_init",
                     "native_final",
                     1,
                     {{"native_add", "add", 0, 12, 2, {2, 2}},
                      {"native_text", "text", 1, 11, 1, {1, 2, 1}},
                      {"native_wide", "wide", 2, 11, 2, std::vector<uint32_t>(18, 2)}}},
                    {"scripts.twl", "", "", 2, {{"in_script", "in_script", 3, 11, 2, {}}}}};
    // "title" appears twice on purpose of the look-up by name: the read-back asks for that name
    // once per entry, so two queries meet the duplicate.
    native.options = {{"on", "True", EXTENSION_OPTION_BOOL},
                      {"speed", "2.5", EXTENSION_OPTION_REAL},
                      {"title", "Lanes", EXTENSION_OPTION_STRING},
                      {"title", "Again", EXTENSION_OPTION_STRING}};
    PackExtension maker;
    maker.name = "Maker";
    maker.folder = "PeltoGames";
    maker.files = {{"maker", "", "", 1, {}}};
    DataFileWriter file;
    Pack_WriteExtensions(file, {native, maker});
    Fuzz_WriteFile(folder + "/packages.dat", file.Finish());
    // With no packages at all, the chunk reader still runs but has nothing to list.
    DataFileWriter empty;
    Pack_WriteExtensions(empty, {});
    Fuzz_WriteFile(folder + "/empty.dat", empty.Finish());
}

uint32_t Text(const ExtensionText& text)
{
    // A null text gives 0 and an empty one gives 1 (its terminator plus one), so the two stay
    // distinct in the sum. Only the first character is read.
    return text.Get() != nullptr ? uint32_t(text.Get()[0]) + 1 : 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Fuzz_WriteSeedsIfAsked(*argc, *argv, WriteSeeds);
    Fuzz_QuietConsoles();
    Fuzz_StartCollector();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    const FuzzDataImage image(input, size);
    // Leaving here skips the reset below, which is fine because nothing has been loaded yet.
    if (!image.Listed()) return 0;
    uint32_t sum = 0;
    for (const ChunkHeader& header : image.Chunks()) {
        if (header.tag != Chunk_Tag(CHUNK_EXTN)) continue;
        DataReader chunk = image.Reader(header);
        // A refused load only adds 0. The walk below runs either way, over whatever packages the
        // tables then hold.
        sum += EXTN_Load(chunk) ? 1 : 0;
    }
    for (int32_t p = 0; p < Extension_PackageCount(); ++p) {
        const CExtensionPackage* package = Extension_GetPackage(p);
        if (package == nullptr) continue;
        sum += Text(package->m_name) + Text(package->m_folder) + uint32_t(Extension_FindPackage(package->m_name.Get()));
        for (int32_t f = 0; f < package->GetFileCount(); ++f) {
            const CExtensionFile& file = *package->GetFile(f);
            sum += Text(file.m_fileName) + Text(file.m_initFunction) + (file.IsScriptFile() ? 1 : 0);
            for (int32_t i = 0; i < file.GetFunctionCount(); ++i) {
                const CExtensionFunction& function = *file.GetFunction(i);
                // The function's index doubles as the argument index, so it may lie past the list:
                // in_script asks for argument 0 of none.
                sum += Text(function.m_externalName) + uint32_t(function.m_id) + function.GetArgumentKind(i);
                if (function.m_name.Get() != nullptr) sum += uint32_t(Extension_FindFunction(function.m_name.Get()));
            }
        }
        // One holder takes every query's result in turn. Being local to the loop body, it is
        // destroyed before the reset and the collection.
        OwnedValue value;
        Extension_GetOptionNames(p, value.get());
        Extension_GetOptions(p, value.get());
        for (int32_t o = 0; o < package->GetOptionCount(); ++o) {
            Extension_GetOptionValue(p, package->GetOption(o)->m_name.Get(), value.get());
            sum += value.get()->Kind();
        }
        sum += uint32_t(Extension_GetOptionCount(p));
    }
    g_sink = sum;
    // The package tables outlive a call, so they are emptied only after the last read and before
    // the next input.
    Extension_Reset();
    Fuzz_Collect();
    return 0;
}

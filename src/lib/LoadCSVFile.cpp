/*
 * Copies a loaded file block into the caller's string, which is left unchanged on failure.
 */
#include "lib/LoadCSVFile.h"

#include "lib/LoadSave.h"

bool LoadCSV_ReadFile(const char* name, std::string* bytes)
{
    if (name == nullptr || *name == '\0') return false;
    int64_t size = 0;
    const LoadSaveBlock block(LoadSave_ReadSaveOrBundleFile(name, &size));
    if (!block) return false;
    // The explicit length keeps embedded zero bytes.
    bytes->assign(reinterpret_cast<const char*>(block.get()), size_t(size));
    return true;
}

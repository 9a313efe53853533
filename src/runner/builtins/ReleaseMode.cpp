/*
 * Keeps the checked and fast forms of registered built-ins and puts the one matching the current
 * mode into the function table. The mode and the pairs are shared state, so registering after a
 * mode switch and switching after registering both end with the same table.
 */
#include "runner/builtins/ReleaseMode.h"

#include <string>
#include <vector>

#include "lib/DsGrid.h"

namespace {

struct ReleaseModePair {
    std::string name;
    BuiltinFunction checked;
    BuiltinFunction fast;
};

bool s_checksOn = true;
std::vector<ReleaseModePair> s_pairs;

void Apply(const ReleaseModePair& pair)
{
    Function_Replace(pair.name.c_str(), s_checksOn ? pair.checked : pair.fast);
}

} // namespace

void Runner_SetReleaseMode(bool checksOn)
{
    s_checksOn = checksOn;
    DsGrid_SetErrorChecking(checksOn);
    for (const ReleaseModePair& pair : s_pairs) Apply(pair);
}

bool Runner_GetReleaseMode()
{
    return s_checksOn;
}

void Runner_AddReleaseModeBuiltin(const char* name, BuiltinFunction checked, BuiltinFunction fast)
{
    if (name == nullptr || checked == nullptr || fast == nullptr) return;
    ReleaseModePair* pair = nullptr;
    for (ReleaseModePair& existing : s_pairs)
        if (existing.name == name) pair = &existing;
    // The pointer into the vector holds only until the next growth, so it is used up before this
    // call returns.
    if (pair == nullptr) pair = &s_pairs.emplace_back();
    *pair = ReleaseModePair{name, checked, fast};
    Apply(*pair);
}

void Runner_ResetReleaseMode()
{
    s_pairs.clear();
    s_checksOn = true;
    DsGrid_SetErrorChecking(true);
}

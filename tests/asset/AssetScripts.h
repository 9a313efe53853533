#pragma once
// Compiled scripts of the asset tests' program: one whose name a room shares, and one that keeps
// what it was called with.

#include <string>
#include <vector>

// What asset_args saw on its last call: its argument count and each argument as text.
struct AssetArgsCall {
    int count = -1;
    std::vector<std::string> arguments;
};
extern AssetArgsCall g_assetArgsCall;

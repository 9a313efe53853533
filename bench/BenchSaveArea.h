#pragma once
// A save area of the benchmark's own, in a scratch folder under /tmp that also stands as the
// game's folder unless one is given, set as the runner sets both before anything looks for a
// file: a look-up in the save area (the gamepads' mapping file at the built-ins' registration,
// an extension's library) is refused by the file sandbox, and says so, where there is none.
// Removed, and the areas forgotten, when the object goes.

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "lib/LoadSave.h"

class BenchSaveArea {
public:
    explicit BenchSaveArea(const std::string& gameFolder = {})
    {
        std::string pattern = "/tmp/bench_save_XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) return;
        m_root = pattern;
        const std::filesystem::path save = m_root / "save";
        std::filesystem::create_directories(save);
        LoadSave_SetDirectories(gameFolder.empty() ? m_root.c_str() : gameFolder.c_str(), save.c_str());
    }
    ~BenchSaveArea()
    {
        if (m_root.empty()) return;
        LoadSave_SetDirectories("", "");
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    BenchSaveArea(const BenchSaveArea&) = delete;
    BenchSaveArea& operator=(const BenchSaveArea&) = delete;

private:
    std::filesystem::path m_root;
};

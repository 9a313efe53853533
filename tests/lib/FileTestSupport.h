#pragma once
// Test support for the file layer: a temporary tree whose folders stand for the current, game,
// working and save directories, set as the path rules' roots while it lives, with small helpers
// to put files in it and read them back.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "lib/AllowedPaths.h"
#include "lib/LoadSave.h"

class FileRoots {
public:
    // With sameCurrent the game directory is also the current directory, as when the runner
    // starts beside its data file; otherwise each root is a folder of its own.
    explicit FileRoots(bool sameCurrent = true)
    {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        root = std::filesystem::temp_directory_path() /
               ("files_" + std::to_string(getpid()) + "_" + test->test_suite_name() + "_" + test->name());
        std::filesystem::remove_all(root);
        game = root / "game";
        save = root / "save";
        work = root / "work";
        current = sameCurrent ? game : root / "current";
        for (const auto& folder : {game, save, work, current}) std::filesystem::create_directories(folder);
        root = std::filesystem::canonical(root);
        game = root / "game";
        save = root / "save";
        work = root / "work";
        current = sameCurrent ? game : root / "current";
        LoadSave_SetCurrentDirectory(current.c_str());
        LoadSave_SetDirectories(game.c_str(), save.c_str());
        if (!sameCurrent) LoadSave_SetWorkingDirectory(work.c_str());
        LoadSave_SetSandboxDisabled(false);
        AllowedPaths_Clear();
    }
    ~FileRoots()
    {
        LoadSave_SetDirectories("", "");
        LoadSave_SetWorkingDirectory(nullptr);
        LoadSave_SetCurrentDirectory(nullptr);
        LoadSave_SetSandboxDisabled(false);
        AllowedPaths_Clear();
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }
    FileRoots(const FileRoots&) = delete;
    FileRoots& operator=(const FileRoots&) = delete;

    static void Put(const std::filesystem::path& path, const std::string& bytes)
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // The file's bytes, or "(missing)".
    static std::string Get(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) return "(missing)";
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path root;
    std::filesystem::path game;
    std::filesystem::path save;
    std::filesystem::path work;
    std::filesystem::path current;
};

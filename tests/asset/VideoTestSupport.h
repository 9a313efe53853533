#pragma once
// Video test support: clips (a) and (b) written once per run into a game folder of their own, a
// fake clock the decode thread paces on, the debug console's text, and the video events queued
// for the asynchronous pass. The runtime is reset and wired before every test
// (runner/TestWiring.cpp), which frees any player a test left.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "../core/ValueTestSupport.h"
#include "VideoClips.h"
#include "asset/LiveTileBuiltins.h"
#include "asset/VideoBuiltins.h"
#include "asset/VideoPlayer.h"
#include "core/Console.h"
#include "core/Convert.h"
#include "core/FunctionTable.h"
#include "lib/DsMap.h"
#include "lib/DsTable.h"
#include "lib/LoadSave.h"
#include "net/HttpRequestList.h"
#include "platform/Clock.h"
#include "platform/FakeClock.h"
#include "platform/Mutex.h"

// The game folder with the clips and a text file, made once for the whole test program; the
// folder is the process's own (tests run as parallel processes) and goes when it ends.
struct VideoGameFolderHolder {
    std::filesystem::path path = std::filesystem::path(testing::TempDir()) / ("video_game_" + std::to_string(getpid()));
    ~VideoGameFolderHolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

inline const std::filesystem::path& VideoGameFolder()
{
    static const VideoGameFolderHolder holder;
    static const std::filesystem::path folder = [] {
        const std::filesystem::path path = holder.path;
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path / "save");
        std::string error;
        EXPECT_TRUE(VideoClip_Write((path / "bars.avi").string(), VideoClip_RawBars(), &error)) << error;
        EXPECT_TRUE(VideoClip_Write((path / "bars.mkv").string(), VideoClip_Mpeg4Bars(), &error)) << error;
        // Small bars whose first picture comes half a second in.
        VideoClipSpec late = VideoClip_Mpeg4Bars();
        late.width = 64;
        late.height = 36;
        late.frames = 5;
        late.fps = 10;
        late.firstFrame = 5;
        EXPECT_TRUE(VideoClip_Write((path / "late.mkv").string(), late, &error)) << error;
        std::FILE* text = std::fopen((path / "notes.txt").c_str(), "w");
        std::fputs("not a video\n", text);
        std::fclose(text);
        return path;
    }();
    return folder;
}

class VideoTest : public testing::Test {
protected:
    void SetUp() override
    {
        const std::filesystem::path& folder = VideoGameFolder();
        LoadSave_SetDirectories(folder.c_str(), (folder / "save").c_str());
        LoadSave_SetCurrentDirectory(folder.c_str());
        m_savedConsole = g_DebugConsole;
        g_DebugConsole = &console;
        RegisterVideoFunctions();
        RegisterLiveTileFunctions();
    }
    void TearDown() override
    {
        // The decode thread reads the clock: it goes before the clock does.
        Video_Reset();
        g_DebugConsole = m_savedConsole;
        LoadSave_SetCurrentDirectory(nullptr);
        LoadSave_SetDirectories("", "");
    }

    // Moves the clock on, lets the decode thread do what fell due, then runs the frame's poll.
    void Step(int64_t milliseconds)
    {
        clock.Advance(milliseconds * 1000);
        Video_Settle();
        Video_Update();
    }
    // Runs the poll until the session has caught up: the decode thread settled between polls.
    void Poll()
    {
        Video_Settle();
        Video_Update();
    }

    // The types of the video events queued since the last call, in order; the queue is emptied.
    std::vector<std::string> TakeEvents()
    {
        std::vector<std::string> types;
        {
            MutexGuard lock(HttpMutex_Get());
            for (HTTP_REQ_CONTEXT* request = g_pHttpHead; request != nullptr; request = request->m_next) {
                int32_t map = -1;
                const int32_t kind = request->m_resultFunction(request, request->m_userData, &map);
                types.push_back(kind == VIDEO_ASYNC_EVENT ? MapType(map) : "event " + std::to_string(kind));
            }
        }
        HttpRequestList_Free();
        return types;
    }

    static std::string MapType(int32_t map)
    {
        MutexGuard lock(DsMutex_Get());
        CDS_Map* found = GetDsMapByIndex(map);
        if (found == nullptr) return "(no map)";
        RValue key;
        RValue_MakeString(&key, "type");
        const RValue* value = found->Find(&key);
        RValue_Free(&key);
        return value != nullptr && value->Kind() == VALUE_STRING ? Convert_StringText(value) : "(none)";
    }

    static TestValue Call(const char* name, std::vector<TestValue> args = {}) { return CallBuiltinByName(name, args); }
    static double CallReal(const char* name, std::vector<TestValue> args = {})
    {
        const TestValue result = Call(name, std::move(args));
        return result.get()->Kind() == VALUE_REAL ? result.get()->val : -999;
    }

    // Reads do not move time: only the test does.
    FakeClock clock{1'000'000, 0};
    ScopedClockSource clockScope{clock};
    TErrStreamConsole console;

private:
    tagIConsole* m_savedConsole = nullptr;
};

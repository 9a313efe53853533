// The texture load manager with real job workers: packed external groups whose page files lie in
// a game directory (or the save area), loaded by drawing and by request, pumped until idle.
#include "sprite/TextureLoadManager.h"

#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "TextureTestSupport.h"
#include "core/JobWorker.h"
#include "core/MemoryManager.h"
#include "gfx/Texture.h"
#include "lib/LoadSave.h"
#include "sprite/ImageDecodeJob.h"
#include "sprite/Sprite.h"
#include "sprite/TextureGroup.h"
#include "sprite/TextureGroupPanel.h"
#include "sprite/TexturePage.h"
#include "sprite/TexturePageEntry.h"
#include "sprite/TexturedQuad.h"

#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <tuple>

namespace {

namespace fs = std::filesystem;

// Each test gets its own directories and job pool. Jobs run on the workers, while the manager
// moves on when the test calls its update.
class TextureLoading : public RecordedDeviceFixture {
protected:
    void SetUp() override
    {
        RecordedDeviceFixture::SetUp();
        GfxTest_WirePages();
        TextureTest_Reset();
        // Process id and test name keep tests running side by side out of each other's files.
        m_root = fs::temp_directory_path() / ("texture-loading-" + std::to_string(::getpid()) + "-" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_root / "game");
        fs::create_directories(m_root / "save");
        LoadSave_SetDirectories((m_root / "game").c_str(), (m_root / "save").c_str());
        m_pool.Init(4);
        // Without threads the jobs stay queued until a test runs them itself.
        if (m_startWorkers) m_pool.StartThreads();
        // Both the decoder and the file reader need the pool before a load can queue work on it.
        ImageDecodeJob_SetPool(&m_pool);
        LoadSave_SetJobPool(&m_pool);
        TextureLoadManager_Init();
    }
    void TearDown() override
    {
        // The manager is emptied and both pool pointers are cleared before the pool shuts down, so
        // no new job is sent to a stopped pool. The directories go after that, when page files are
        // no longer being read.
        Manager().Reset();
        ImageDecodeJob_SetPool(nullptr);
        LoadSave_SetJobPool(nullptr);
        m_pool.Shutdown();
        TextureTest_Reset();
        LoadSave_SetDirectories("", "");
        fs::remove_all(m_root);
        RecordedDeviceFixture::TearDown();
    }

    static TextureLoadManager& Manager() { return TextureLoadManager_Get(); }

    // Packs the groups (each image 12 x 12, one a page of 16) into the game directory and loads
    // the chunks.
    void Pack(std::vector<PackTextureGroup> groups, const std::vector<std::pair<std::string, int>>& imagesPerGroup)
    {
        m_textures.groups = std::move(groups);
        // Images are added group by group, so image numbers run on: with two groups of four, image
        // 7 is the last of the second.
        for (const auto& [group, count] : imagesPerGroup)
            for (int i = 0; i < count; ++i)
                m_textures.images.push_back(
                    TextureTest_Image(group + std::to_string(i), group, 12, 12,
                                      [i](int32_t, int32_t) { return 0xFF000000u | uint32_t(i); }));
        // Has to be set before packing. An image and its bleed need 14 pixels, so 16 leaves no
        // room for a second one and image n lies on TXTR page n.
        for (PackTextureGroup& group : m_textures.groups) group.pageSize = 16;
        m_image = TextureTest_Pack(&m_textures);
        std::string error;
        // Written after packing, which lays out the pages. A failed assertion here leaves Pack
        // alone; the test that called it goes on.
        ASSERT_TRUE(Pack_WriteTexturePageFiles(m_textures, (m_root / "game").string(), &error)) << error;
        ASSERT_TRUE(TextureTest_Load(&m_image, &error)) << error;
    }

    // Runs the pump until no record, request or worker is left (ten seconds at most).
    void PumpUntilIdle()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            TextureLoadManager_Update();
            // All three have to be zero: a job may still be out with a worker after its record is
            // gone, and a group request may remain when its pages are done.
            if (Manager().PageRecordCount() == 0 && Manager().GroupRequestCount() == 0 && Manager().Outstanding() == 0)
                return;
            // Gives the workers time between two updates.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (std::chrono::steady_clock::now() < end);
        ADD_FAILURE() << "the load manager never went idle";
    }

    int32_t PageOfImage(size_t image) const { return TPAG_Get(int32_t(image))->page; }
    const TexturePage& Page(int32_t id) const { return *TexturePage_GetIfUsed(id); }
    // A page may be showing a substitute while its own texture is absent, so having a texture is
    // not enough.
    static bool Own(const TexturePage& page) { return page.texture != nullptr && !page.substituted; }

    fs::path m_root;
    JobManager m_pool;
    // Read in SetUp, so a derived fixture has to change it before calling the base.
    bool m_startWorkers = true;
    PackTextures m_textures;
    std::vector<uint8_t> m_image;
};

TEST_F(TextureLoading, ManyDrawsOfAnUnloadedGroupMakeOneRequest)
{
    Pack({TextureTest_Group("sprites", "png", true)}, {{"sprites", 3}});
    // Thirty draws in all. Each finds nothing to show, yet together they leave one group request
    // and one record per page.
    for (int draw = 0; draw < 10; ++draw)
        for (size_t image = 0; image < 3; ++image)
            EXPECT_EQ(TexturePage_Get(PageOfImage(image), false, false, false, true), nullptr);
    EXPECT_EQ(Manager().GroupRequestCount(), 1);
    EXPECT_EQ(Manager().PageRecordCount(), 3);
    EXPECT_EQ(TextureGroup_GetStatus(0), 1);
    PumpUntilIdle();
    for (size_t image = 0; image < 3; ++image) EXPECT_TRUE(Own(Page(PageOfImage(image))));
    // Fetched: every texture's device side was made from the decoded pixels.
    EXPECT_EQ(TextureGroup_GetStatus(0), 3);
    // The same call that gave null before the load now gives the page.
    EXPECT_EQ(TexturePage_Get(PageOfImage(0), false, false, false, true), &Page(PageOfImage(0)));
}

TEST_F(TextureLoading, AResidentPageOfAGroupNotMarkedLoadedStillAsksForTheGroup)
{
    Pack({TextureTest_Group("sprites", "png", true)}, {{"sprites", 2}});
    EXPECT_EQ(TexturePage_Get(PageOfImage(0), false, false, false, true), nullptr);
    // Ends with the pages resident and the group marked loaded, the state the next checks start
    // from.
    PumpUntilIdle();
    const int32_t page = PageOfImage(0);
    ASSERT_TRUE(Own(Page(page)));
    // Asked for outside the group, or with the group loaded, a resident page is answered as is.
    EXPECT_EQ(TexturePage_Get(page, false, false, false, false), &Page(page));
    EXPECT_EQ(TexturePage_Get(page, false, false, false, true), &Page(page));
    EXPECT_EQ(Manager().GroupRequestCount(), 0);
    // Its group no longer marked loaded, a draw through the group asks for the group once more.
    TextureGroup_Get(0)->loaded = 0;
    // The page is returned in the same call that queues the request, so drawing does not stop
    // while the group is asked for.
    EXPECT_EQ(TexturePage_Get(page, false, false, false, true), &Page(page));
    EXPECT_EQ(Manager().GroupRequestCount(), 1);
    // Lets the request run out, so that it does not reach TearDown half done.
    PumpUntilIdle();
}

// The states are 0 unloaded, 1 loading, 2 loaded and 3 fetched, in the words the group panel uses;
// -1 answers for a group that does not exist.
TEST_F(TextureLoading, StatusRisesThroughTheStatesAndAFlushTakesFetchedBack)
{
    Pack({TextureTest_Group("g", "fioq", true)}, {{"g", 2}});
    EXPECT_EQ(TextureGroup_GetStatus(0), 0);
    EXPECT_EQ(TextureGroup_GetStatus(5), -1);
    // The second argument asks for the fetch as well, and the last lets the load run in the
    // background. False means the work is not finished by the time the call returns.
    EXPECT_FALSE(Manager().LoadGroup(0, false, true));
    EXPECT_EQ(TextureGroup_GetStatus(0), 1);
    // Asked again while pending: nothing more is queued.
    EXPECT_FALSE(Manager().LoadGroup(0, false, true));
    EXPECT_EQ(Manager().GroupRequestCount(), 1);
    PumpUntilIdle();
    EXPECT_EQ(TextureGroup_GetStatus(0), 2);
    // A background request answers false even when the group is loaded already, so the status is
    // what tells.
    EXPECT_FALSE(Manager().LoadGroup(0, false, true));
    // Done within the call, so true is returned and the status is 3 with no pump in between.
    EXPECT_TRUE(Manager().LoadGroup(0, true, false));
    EXPECT_EQ(TextureGroup_GetStatus(0), 3);
    Texture_FlushAll(false);
    // The flush drops the device side; the group stays loaded and can be fetched again.
    EXPECT_EQ(TextureGroup_GetStatus(0), 2);
    EXPECT_TRUE(Manager().UnloadGroup(0));
    EXPECT_EQ(TextureGroup_GetStatus(0), 0);
    EXPECT_EQ(Page(PageOfImage(0)).texture, nullptr);
}

TEST_F(TextureLoading, TheGroupPanelListsEachGroupWithItsStatus)
{
    const std::string internal = "__PT__a_group_of_the_runner_with_a_long_name";
    Pack({TextureTest_Group("sprites", "png", true), TextureTest_Group(internal, "png", true)},
         {{"sprites", 1}, {internal, 1}});
    // Stands in for a font: six units a character make every column position computable.
    const auto sixEach = [](const char* text) { return 6 * int(std::strlen(text)); };
    // Turns each laid-out text into "x,y text", so position, wording and order are compared
    // together.
    const auto panel = [&] {
        std::vector<std::string> lines;
        for (const TextureGroupPanelText& text : TextureGroupPanel_Lay(sixEach, 10))
            lines.push_back(std::to_string(int(text.x)) + "," + std::to_string(int(text.y)) + " " + text.text);
        return lines;
    };
    // The runner's own group is not listed, but its name sets the column: 6 x 44 + 20 + 10.
    const int statusX = 6 * int(internal.size()) + 20 + 10;
    const auto expect = [&](const char* status) {
        return std::vector<std::string>{"10,100 Texture Group Info", "10,120 Name:",
                                        std::to_string(statusX) + ",120 Status:", "10,130 sprites",
                                        std::to_string(statusX) + ",130 " + status};
    };
    EXPECT_EQ(panel(), expect("Unloaded"));
    EXPECT_FALSE(Manager().LoadGroup(0, false, true));
    EXPECT_EQ(panel(), expect("Loading"));
    PumpUntilIdle();
    EXPECT_EQ(panel(), expect("Loaded"));
    EXPECT_TRUE(Manager().LoadGroup(0, true, false));
    EXPECT_EQ(panel(), expect("Fetched"));
    EXPECT_TRUE(Manager().UnloadGroup(0));
    EXPECT_EQ(panel(), expect("Unloaded"));
}

TEST_F(TextureLoading, PageFilesAreNamedAfterTheirGroupDirectoryAndIndex)
{
    PackTextureGroup inDirectory = TextureTest_Group("tex_sprites", "png", true);
    // The directory becomes part of the page file's path, "tex/tex_sprites_3.png", in the game
    // directory and in the log.
    inDirectory.directory = "tex";
    Pack({TextureTest_Group("sprites", "png", true), inDirectory}, {{"sprites", 4}, {"tex_sprites", 4}});
    ASSERT_TRUE(fs::exists(m_root / "game" / "sprites_3.png"));
    ASSERT_TRUE(fs::exists(m_root / "game" / "tex" / "tex_sprites_3.png"));
    // A page outside every group is read from "texture_<TXTR index>.pttex".
    TexturePage& loose = *TexturePage_GetIfUsed(PageOfImage(2));
    // Taken out of its group by hand, which changes the name its file is looked up by.
    loose.group = -1;
    fs::copy_file(m_root / "game" / "sprites_2.png",
                  m_root / "game" / ("texture_" + std::to_string(loose.txtrIndex) + ".pttex"));
    TextureDebugCapture capture;
    // The fourth argument, true here, has the page loaded within the call: the textures are
    // checked below without a pump. Images 3, 2 and 7 stand for a plain group, no group and a
    // group with a directory.
    for (size_t image : {size_t(3), size_t(2), size_t(7)})
        TexturePage_Get(PageOfImage(image), false, false, true, true);
    const std::string log = capture.Text();
    EXPECT_NE(log.find("Loaded texture - sprites_3.png - "), std::string::npos) << log;
    EXPECT_NE(log.find("Loaded texture - texture_2.pttex - "), std::string::npos) << log;
    EXPECT_NE(log.find("Loaded texture - tex/tex_sprites_3.png - "), std::string::npos) << log;
    for (size_t image : {size_t(3), size_t(2), size_t(7)}) EXPECT_TRUE(Own(Page(PageOfImage(image))));
}

TEST_F(TextureLoading, APageFileInTheSaveAreaIsReadAtOnce)
{
    Pack({TextureTest_Group("g", "png", true)}, {{"g", 1}});
    fs::rename(m_root / "game" / "g_0.png", m_root / "save" / "g_0.png");
    TexturePage& page = *TexturePage_GetIfUsed(PageOfImage(0));
    // Without a group the page is requested by itself, under its loose name, so the file is
    // renamed a second time below.
    page.group = -1;
    fs::rename(m_root / "save" / "g_0.png", m_root / "save" / ("texture_" + std::to_string(page.txtrIndex) + ".pttex"));
    EXPECT_EQ(TexturePage_Get(PageOfImage(0), false, false, false, true), nullptr);
    TextureLoadManager_Update();
    // Read on the main thread, so the record went straight on to its decode.
    const PageLoadRecord* record = Manager().FindPageRecord(0);
    // One update is not enough to finish the page, so its record is still there to be looked at.
    ASSERT_NE(record, nullptr);
    // States are ordered, so this accepts any state from the decode on. A worker may change it at
    // the same moment, hence the atomic load.
    EXPECT_GE(record->state.load(), uint32_t(ePageDecode));
    PumpUntilIdle();
    EXPECT_TRUE(Own(page));
}

TEST_F(TextureLoading, AGroupInTheDataFileCannotBeUnloaded)
{
    Pack({TextureTest_Group("inside", "png")}, {{"inside", 1}});
    TextureDebugCapture capture;
    EXPECT_FALSE(Manager().UnloadGroup(0));
    EXPECT_EQ(capture.Text(),
              "TextureLoadManager::UnloadGroup(): Texture group inside is in WAD and can't be unloaded\n");
    EXPECT_TRUE(Own(Page(PageOfImage(0))));
    // A group held in the data file has nothing to load, and group 9 does not exist; both are
    // answered with false.
    EXPECT_FALSE(Manager().LoadGroup(0, false, true));
    EXPECT_FALSE(Manager().LoadGroup(9, false, true));
}

TEST_F(TextureLoading, ExplicitModeLoadsOnlyTheRunnersOwnPagesByDrawing)
{
    Pack({TextureTest_Group("game", "png", true), TextureTest_Group("__PT__runner", "png", true)},
         {{"game", 1}, {"__PT__runner", 1}});
    // Turns off loading by drawing, except for pages marked internal.
    Manager().automaticLoading = false;
    EXPECT_EQ(TexturePage_Get(PageOfImage(0), false, false, false, true), nullptr);
    // Neither count can be below zero, so a sum of 0 means no request and no record.
    EXPECT_EQ(Manager().GroupRequestCount() + Manager().PageRecordCount(), 0);
    // This group's name begins with "__PT__", which makes its page internal, so drawing it still
    // requests the group.
    TexturePage_Get(PageOfImage(1), false, false, false, true);
    EXPECT_EQ(Manager().GroupRequestCount(), 1);
    PumpUntilIdle();
    EXPECT_FALSE(Own(Page(PageOfImage(0))));
    EXPECT_TRUE(Own(Page(PageOfImage(1))));
}

TEST_F(TextureLoading, AMissingOrBrokenPageFileFailsTheGroup)
{
    Pack({TextureTest_Group("missing", "png", true), TextureTest_Group("broken", "png", true)},
         {{"missing", 2}, {"broken", 1}});
    // One of two files is gone; the other is intact, but the group as a whole is to fail.
    fs::remove(m_root / "game" / "missing_1.png");
    // PNG's signature, then nothing a decoder can read: the worker's decode fails.
    std::ofstream(m_root / "game" / "broken_0.png", std::ios::binary | std::ios::trunc) << "\x89PNG\r\n\x1a\n broken";
    EXPECT_FALSE(Manager().LoadGroup(0, true, true));
    EXPECT_FALSE(Manager().LoadGroup(1, true, true));
    PumpUntilIdle();
    // Failure returns the status to 0, the same as a group that was not loaded yet; the error
    // field tells the two apart.
    for (int32_t group : {0, 1}) {
        EXPECT_EQ(TextureGroup_Get(group)->error, 1);
        EXPECT_EQ(TextureGroup_GetStatus(group), 0);
    }
    // Image 1 is the page whose file was removed, and it carries the failure itself.
    EXPECT_EQ(Page(PageOfImage(1)).loadError, -1);
    // Synchronously the request ends at once, as failed.
    EXPECT_FALSE(Manager().LoadGroup(0, false, false));
    EXPECT_EQ(Manager().GroupRequestCount(), 0);
}

// The PNG file with its header claiming that size (its CRC made good).
std::string WithClaimedSize(const fs::path& png, uint32_t width, uint32_t height)
{
    std::ifstream in(png, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    // PNG stores its numbers with the highest byte first: 100000 is written as 00 01 86 A0.
    const auto put = [&bytes](size_t at, uint32_t word) {
        for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char((word >> (24 - 8 * i)) & 0xFF);
    };
    // The width begins at 8 + 4 + 4 = 16 and the height four bytes later.
    put(16, width); // IHDR's data follows the signature, its length and its tag
    put(20, height);
    // The checksum covers the tag and 13 bytes of data, 17 bytes from offset 12, and is stored
    // right behind them at 29. It has to come after both sizes are written, or it would not match.
    put(29, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + 12), 17)));
    return bytes;
}

// A page file that cannot become a texture is said once, with the file and the reason, however
// many frames draw its sprite; the sprite's draw failure once too; a page still loading, nothing.
TEST_F(TextureLoading, ARefusedPageFileIsSaidOnceAndItsSpriteOnce)
{
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> damage; // of the packed page file
        const char* reason;
    };
    const Case cases[] = {
        {"missing", [](const fs::path& file) { fs::remove(file); }, "it cannot be read"},
        {"broken",
         [](const fs::path& file) {
             std::ofstream(file, std::ios::binary | std::ios::trunc) << "\x89PNG\r\n\x1a\n broken";
         },
         "it holds no image a page can be made of"},
        {"huge",
         [](const fs::path& file) {
             const std::string huge = WithClaimedSize(file, 100000, 100000);
             std::ofstream(file, std::ios::binary | std::ios::trunc) << huge;
         },
         "its image claims 100000 x 100000 pixels, more than the 16384 a side allowed"},
    };
    // The sprites here are drawn without a view set up, so culling must not drop them before their
    // pages are asked for.
    Sprite_SetCullingDisabled(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with a fresh manager and directory. The first round takes down what the
        // test framework set up, and the framework takes down the last round.
        TearDown();
        SetUp();
        // SetUp does not clear this member, and Pack adds to its images, so a second case would
        // otherwise pack the first case's images too.
        m_textures = {};
        Pack({TextureTest_Group("good", "png", true), TextureTest_Group("bad", "png", true)},
             {{"good", 1}, {"bad", 1}});
        // Comes after Pack, which writes the file, and before the first draw, which asks for it.
        c.damage(m_root / "game" / "bad_0.png");
        CSprite good, bad;
        // Builds two sprites by hand, each with one 12 x 12 frame that points straight at a
        // texture entry.
        for (auto [sprite, image, name] : {std::tuple{&good, 0, "spr_good"}, std::tuple{&bad, 1, "spr_bad"}}) {
            sprite->m_name = name;
            sprite->m_width = sprite->m_height = 12;
            sprite->m_frameCount = 1;
            sprite->m_entries = {TPAG_Get(image)};
        }
        TErrStreamConsole errors;
        {
            // Lasts for the inner block, so the console is restored before the text is compared.
            ConsoleRedirect redirect(g_ErrorConsole, &errors);
            // The first frame finds both pages still loading and says nothing about the sprite.
            // The pump then loads one page and refuses the other, and the four later frames would
            // repeat the messages if they were not held to one.
            for (int frame = 0; frame < 5; ++frame) {
                good.DrawSimple(0, 0, 0);
                bad.DrawSimple(0, 0, 0);
                PumpUntilIdle();
            }
        }
        // The whole text is compared, so a repeated line or a word about the good sprite fails
        // too. The page comes first, being refused in a pump before the sprite's draw fails.
        EXPECT_EQ(errors.GetText(), "texture page " + std::to_string(Page(PageOfImage(1)).txtrIndex) +
                                        ": the page file bad_0.png is refused: " + c.reason +
                                        "; the page is not drawn\n"
                                        "Error attempting to draw sprite (7) spr_bad\n");
        EXPECT_TRUE(Own(Page(PageOfImage(0))));
        EXPECT_FALSE(Own(Page(PageOfImage(1))));
    }
    // A global setting, put back for the tests that follow.
    Sprite_SetCullingDisabled(false);
}

// Keeps the pool's threads from starting, so a test can stop between queueing a job and running
// it.
class TextureLoadingHeldWorkers : public TextureLoading {
protected:
    void SetUp() override
    {
        m_startWorkers = false;
        TextureLoading::SetUp();
    }
    void RunQueuedJobs()
    {
        // Runs the jobs of each worker's queue on the calling thread, until RunNext finds none
        // left.
        for (int i = 0; i < m_pool.WorkerCount(); ++i)
            while (m_pool.Worker(i).RunNext()) {}
    }
};

TEST_F(TextureLoadingHeldWorkers, UnloadingWhileARecordWaitsForItsFileCancelsItAndFreesTheData)
{
    Pack({TextureTest_Group("g", "png", true)}, {{"g", 1}});
    EXPECT_FALSE(Manager().LoadGroup(0, true, true));
    // Queues the file read. No thread can run it, so the record is sure to be waiting for its file
    // in the next check.
    TextureLoadManager_Update();
    ASSERT_EQ(Manager().FindPageRecord(0)->state.load(), uint32_t(ePageWaitingForFile));
    EXPECT_TRUE(Manager().UnloadGroup(0));
    // The record stays, marked as cancelled, because the queued read will still come back to it.
    EXPECT_EQ(Manager().FindPageRecord(0)->cancelled, 1);
    // The read finishes after the unload, and its callback meets a cancelled record.
    RunQueuedJobs();
    // No worker would run a decode queued now, so the pump can go idle only if the cancelled
    // record asks for none.
    PumpUntilIdle();
    EXPECT_FALSE(Own(Page(PageOfImage(0))));
    EXPECT_EQ(TextureGroup_GetStatus(0), 0);
}

TEST_F(TextureLoadingHeldWorkers, ACallbackWhoseRecordIsGoneFreesWhatItBrought)
{
    // Both blocks come from the memory manager, and the callbacks are left to free them; the test
    // does not touch them again.
    auto* block = static_cast<uint8_t*>(MemoryManager::Alloc(64, __FILE__, __LINE__, false));
    auto* pixels = static_cast<uint8_t*>(MemoryManager::Alloc(64, __FILE__, __LINE__, false));
    // No record has the id 12345. The read callback receives it packed into its pointer argument,
    // the decode callback as a plain number.
    TextureLoadManager::OnFileRead(block, 64, reinterpret_cast<void*>(intptr_t(12345)));
    TextureLoadManager::OnDecodeDone(pixels, 4, 4, 12345);
    // Nothing to see but the leak check at exit.
    SUCCEED();
}

} // namespace

// The sandbox below the save-area root: links are never walked through, special files are
// refused without blocking, whole-file writes replace their target in one step.

#include "lib/SaveAreaFs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "BufferTestSupport.h"
#include "FileTestSupport.h"
#include "lib/FileServices.h"
#include "lib/LoadSave.h"

namespace {

namespace fs = std::filesystem;

TEST(SaveAreaFs, ALinkInTheSaveAreaIsNeverWrittenThrough)
{
    FileRoots roots;
    const fs::path outside = roots.root / "outside";
    fs::create_directories(outside);
    FileRoots::Put(outside / "victim.txt", "untouched");
    fs::create_symlink(outside / "victim.txt", roots.save / "file-link.txt");
    fs::create_directory_symlink(outside, roots.save / "folder-link");

    // The three paths put the link in different places: as the last part, as a folder in front of
    // a file that exists, and as a folder in front of a name that does not exist yet.
    const char* paths[] = {"file-link.txt", "folder-link/victim.txt", "folder-link/new.txt"};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        DebugCapture log;
        EXPECT_FALSE(LoadSave_WriteSaveFile(path, "evil", 4));
        // Only the write has run when the log is searched, so the message about the link has to
        // come from it and not from the calls below.
        EXPECT_NE(log.Text().find("symbolic link"), std::string::npos) << log.Text();
        EXPECT_EQ(LoadSave_CreateSaveFile(path), nullptr);
        EXPECT_FALSE(LoadSave_DeleteSaveFile(path));
        EXPECT_FALSE(LoadSave_SaveFileExists(path));
        int64_t size = 0;
        EXPECT_EQ(LoadSave_ReadSaveFile(path, &size), nullptr);
        EXPECT_FALSE(CreateDirectoryChain(LoadSave_ResolveWritePath(path).c_str()));
    }
    // The link leads to a real folder, yet the answer is false, because the link itself is judged
    // and not its target.
    EXPECT_FALSE(DirectoryExists((roots.save / "folder-link").c_str()));
    EXPECT_EQ(FileRoots::Get(outside / "victim.txt"), "untouched");
    EXPECT_FALSE(fs::exists(outside / "new.txt"));
    // A write that swapped the link for a plain file would leave victim.txt untouched and pass the
    // check above; this one would catch it.
    EXPECT_TRUE(fs::is_symlink(roots.save / "file-link.txt"));
    std::vector<SaveFsEntry> entries;
    // The listing has to succeed and still be empty, although both links are in the save root. The
    // assert keeps a failed listing from passing as an empty one.
    ASSERT_TRUE(SaveFs_List(LoadSave_SaveDirectory(), roots.save.string(), &entries));
    EXPECT_TRUE(entries.empty()) << "links are not listed";
}

TEST(SaveAreaFs, DestroyingAFolderRemovesALinkInItButNothingBehindIt)
{
    FileRoots roots;
    const fs::path outside = roots.root / "outside";
    FileRoots::Put(outside / "keep.txt", "kept");
    FileRoots::Put(roots.save / "tree" / "a" / "b.txt", "b");
    FileRoots::Put(roots.save / "tree" / "c.txt", "c");
    fs::create_directory_symlink(outside, roots.save / "tree" / "a" / "link");
    fs::create_directory_symlink(outside, roots.save / "bare-link");
    // The owner may only read c.txt, so a delete that gives up on files without write permission
    // would leave the tree behind.
    fs::permissions(roots.save / "tree" / "c.txt", fs::perms::owner_read);

    EXPECT_TRUE(DeleteDirectoryRecursive((roots.save / "tree").c_str()));
    EXPECT_FALSE(fs::exists(roots.save / "tree"));
    // A link named itself is removed as a link.
    EXPECT_TRUE(DeleteDirectoryRecursive((roots.save / "bare-link").c_str()));
    EXPECT_FALSE(fs::is_symlink(roots.save / "bare-link"));
    EXPECT_EQ(FileRoots::Get(outside / "keep.txt"), "kept");
    // An absent folder and a plain file both answer false, so a caller can't take false to mean
    // that nothing is there.
    EXPECT_FALSE(DeleteDirectoryRecursive((roots.save / "absent").c_str()));
    FileRoots::Put(roots.save / "plain.txt", "x");
    EXPECT_FALSE(DeleteDirectoryRecursive((roots.save / "plain.txt").c_str()));
}

TEST(SaveAreaFs, SpecialFilesAreRefusedWithoutBlocking)
{
    FileRoots roots;
    // Nothing opens the other end of these pipes, so an ordinary blocking open for reading would
    // hang the test. The asserts matter because the refusals below would also hold for a pipe that
    // was never made.
    ASSERT_EQ(mkfifo((roots.save / "pipe").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((roots.game / "pipe2").c_str(), 0600), 0);
    int64_t size = 0;
    EXPECT_EQ(LoadSave_ReadSaveFile("pipe", &size), nullptr);
    EXPECT_EQ(LoadSave_ReadBundleFile("pipe2", &size), nullptr);
    EXPECT_FALSE(LoadSave_SaveFileExists("pipe"));
    EXPECT_FALSE(LoadSave_BundleFileExists("pipe2"));
    EXPECT_FALSE(LoadSave_WriteSaveFile("pipe", "x", 1));
    EXPECT_EQ(LoadSave_CreateSaveFile("pipe"), nullptr);
    // /dev/zero opens at once but has no end, so a reader that goes on until end of file would not
    // come back.
    EXPECT_EQ(LoadSave_ReadWholeFile("/dev/zero", &size), nullptr);
    EXPECT_EQ(LoadSave_ReadWholeFile(roots.save.c_str(), &size), nullptr);
    EXPECT_FALSE(FileExists((roots.save / "pipe").c_str()));
    EXPECT_FALSE(FileExists(roots.save.c_str()));
    EXPECT_TRUE(DirectoryExists(roots.save.c_str()));
}

TEST(SaveAreaFs, AWholeFileWriteReplacesItsTargetAndLeavesNoTemporaryFile)
{
    FileRoots roots;
    EXPECT_TRUE(LoadSave_WriteSaveFile("deep/er/f.bin", "first", 5));
    // The second text is shorter on purpose: writing it over the old bytes without cutting the
    // file would leave "2ndst".
    EXPECT_TRUE(LoadSave_WriteSaveFile("deep/er/f.bin", "2nd", 3));
    EXPECT_EQ(FileRoots::Get(roots.save / "deep" / "er" / "f.bin"), "2nd");
    EXPECT_TRUE(LoadSave_WriteSaveFile("empty.bin", nullptr, 0));
    EXPECT_EQ(FileRoots::Get(roots.save / "empty.bin"), "");
    int entries = 0;
    // Folders add 0 and regular files add 1 at each depth. Three writes to two names must give 2,
    // and a temporary file left behind would raise the count.
    for (const auto& entry : fs::recursive_directory_iterator(roots.save)) entries += entry.is_regular_file();
    EXPECT_EQ(entries, 2);
    // A file its owner may not write stays as it is; so does a folder in the file's place.
    fs::permissions(roots.save / "empty.bin", fs::perms::owner_read);
    // On POSIX, a rename over a file needs write permission on the folder and not on the file, so
    // this refusal can't be left to a rename.
    EXPECT_FALSE(LoadSave_WriteSaveFile("empty.bin", "x", 1));
    EXPECT_FALSE(LoadSave_WriteSaveFile("deep", "x", 1));
    EXPECT_TRUE(fs::is_directory(roots.save / "deep"));
}

TEST(SaveAreaFs, AnEmptyFileReadsAsAOneByteBlock)
{
    FileRoots roots;
    FileRoots::Put(roots.game / "empty.txt", "");
    // Starts at -1 so that the 0 expected below has to be stored by the call.
    int64_t size = -1;
    const LoadSaveBlock block(LoadSave_ReadBundleFile("empty.txt", &size));
    ASSERT_TRUE(block);
    EXPECT_EQ(size, 0);
    // This byte lies past the reported size of 0 but may be read, and its zero lets the block
    // serve as an empty C string.
    EXPECT_EQ(block.get()[0], 0);
}

TEST(SaveAreaFs, DirectoryChainsAndRenames)
{
    FileRoots roots;
    // The trailing separator must not count as one more, nameless folder. Calling it for folders
    // that already exist, or for the bare root, is a success too.
    EXPECT_TRUE(CreateDirectoryChain((roots.save / "x" / "y" / "z/").c_str()));
    EXPECT_TRUE(fs::is_directory(roots.save / "x" / "y" / "z"));
    EXPECT_TRUE(CreateDirectoryChain((roots.save / "x").c_str()));
    EXPECT_TRUE(CreateDirectoryChain("/"));
    // This call makes one level only: p is missing, so q fails, and p has to be made by a call of
    // its own.
    EXPECT_FALSE(CreateDirectoryUTF8((roots.save / "p" / "q").c_str()));
    EXPECT_TRUE(CreateDirectoryUTF8((roots.save / "p").c_str()));
    FileRoots::Put(roots.save / "a.txt", "a");
    FileRoots::Put(roots.save / "b.txt", "b");
    // An existing target is refused with a nonzero result, unlike POSIX rename, which would
    // replace it. The source must survive as well, since the next rename still moves a.txt.
    EXPECT_NE(FileRename((roots.save / "a.txt").c_str(), (roots.save / "b.txt").c_str()), 0);
    EXPECT_EQ(FileRoots::Get(roots.save / "b.txt"), "b");
    EXPECT_EQ(FileRename((roots.save / "a.txt").c_str(), (roots.save / "x" / "c.txt").c_str()), 0);
    EXPECT_EQ(FileRoots::Get(roots.save / "x" / "c.txt"), "a");
    EXPECT_FALSE(fs::exists(roots.save / "a.txt"));
}

} // namespace

// The packer's extensions: game.json's "extensions" key, and the libraries copied beside the data
// file under the names the runner will look for. (The chunk itself is read back by the runner's
// reader in tests/asset.)

#include "ExtensionWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "GameDescription.h"

namespace {

namespace fs = std::filesystem;

// Parses one extension that mixes kinds given by name and by number and leaves some keys out, so
// that both the conversion and the defaults are pinned. The second half feeds single-fault
// descriptions and checks the path in the message.
TEST(PackExtensions, GameJsonDescribesPackagesWithKindsByNameOrNumber)
{
    const char* text = R"({"name": "g", "extensions": [
        {"name": "Native", "options": [{"name": "on", "value": "True", "kind": "bool"},
                                       {"name": "speed", "value": "2", "kind": 1}, {"name": "plain"}],
         "files": [{"name": "native.dll", "init": "native_init", "final": "native_final",
                    "functions": [{"name": "native_add", "externalName": "add", "id": 3, "kind": 12,
                                   "returnKind": "string", "argKinds": ["real", "string", 3]},
                                  {"name": "native_plain", "id": 4}]}]}]})";
    PackGame input;
    std::string error;
    ASSERT_TRUE(GameDescription_Parse(text, &input, &error)) << error;
    ASSERT_EQ(input.extensions.size(), 1u);
    const PackExtension& extension = input.extensions[0];
    EXPECT_EQ(extension.folder, "Native") << "the folder defaults to the name";
    ASSERT_EQ(extension.options.size(), 3u);
    EXPECT_EQ(extension.options[0].kind, EXTENSION_OPTION_BOOL);
    // Given as the number 1 in the text, which must mean the same as the name "number". The third
    // option has no kind at all and falls back to string.
    EXPECT_EQ(extension.options[1].kind, EXTENSION_OPTION_REAL);
    EXPECT_EQ(extension.options[2].kind, EXTENSION_OPTION_STRING);
    const PackExtensionFile& file = extension.files.at(0);
    EXPECT_EQ(file.init, "native_init");
    const PackExtensionFunction& add = file.functions.at(0);
    EXPECT_EQ(add.externalName, "add");
    EXPECT_EQ(add.id, 3);
    EXPECT_EQ(add.kind, 12u);
    EXPECT_EQ(add.returnKind, EXTENSION_VALUE_STRING);
    // Names and numbers may be mixed in one list: "real" and "string" are translated, and the 3
    // passes through as it is.
    EXPECT_EQ(add.argKinds, (std::vector<uint32_t>{EXTENSION_VALUE_REAL, EXTENSION_VALUE_STRING, 3}));
    const PackExtensionFunction& plain = file.functions.at(1);
    EXPECT_EQ(plain.externalName, "native_plain") << "the export defaults to the name";
    // A function without returnKind gives a real, whereas an option without kind is a string; the
    // two defaults differ.
    EXPECT_EQ(plain.returnKind, EXTENSION_VALUE_REAL);

    // Messages are compared whole, not searched for a fragment, so any change of wording in the
    // parser must be made here too. The path carries the index at each level, such as
    // files[0].functions[0], which lets an author find the faulty entry.
    const struct {
        const char* text;
        const char* error;
    } faults[] = {
        {R"({"name": "g", "extensions": [{"folder": "x"}]})", "extensions[0].name: is required"},
        {R"({"name": "g", "extensions": [{"name": "x", "files": [{"name": "a.so", "functions": [{"name": "f"}]}]}]})",
         "extensions[0].files[0].functions[0].id: is required"},
        {R"({"name": "g", "extensions": [{"name": "x", "files": [{"name": "a.so", "functions":
            [{"name": "f", "id": 1, "returnKind": "text"}]}]}]})",
         "extensions[0].files[0].functions[0].returnKind: must be a number or one of \"string\", \"real\", not "
         "\"text\""},
        {R"({"name": "g", "extensions": [{"name": "x", "options": [{"name": "o", "kind": "yes"}]}]})",
         "extensions[0].options[0].kind: must be a number or one of \"bool\", \"number\", \"string\", not "
         "\"yes\""},
        {R"({"name": "g", "extensions": [{"name": "x", "flies": []}]})",
         "extensions[0].flies: is not a key of the description"},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.text);
        EXPECT_FALSE(GameDescription_Parse(fault.text, &input, &error));
        EXPECT_EQ(error, fault.error);
    }
}

// Gives each test three folders under m_root: "game" with the described files, "built" with
// libraries from the build, and "out" as the destination. The helpers take names relative to
// these.
class ExtensionLibraries : public testing::Test {
protected:
    void SetUp() override
    {
        // Each test runs in a process of its own, side by side with the others: a folder each.
        m_root = fs::path(testing::TempDir()) / ("pack_extension_libraries_" + std::to_string(getpid()) + "_" +
                                                 testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears whatever an interrupted run with the same process id and test name left behind,
        // since a stale file in "out" would make Copied true without a copy.
        fs::remove_all(m_root);
        // "lib" is made in the two source folders because an ofstream does not create folders. It
        // is not made in "out", so the copy has to create it there.
        fs::create_directories(m_root / "game" / "lib");
        fs::create_directories(m_root / "out");
        fs::create_directories(m_root / "built" / "lib");
    }
    void TearDown() override { fs::remove_all(m_root); }

    // The content is the file's own relative name, and WriteBuilt puts "built " before it. Reading
    // a copy back therefore tells which folder and which file it came from. The temporary stream
    // closes at the end of the statement, so the bytes are on disk before the next call.
    void Write(const std::string& name) const { std::ofstream(m_root / "game" / name) << name; }
    // A library the build made, in its output folder.
    void WriteBuilt(const std::string& name) const { std::ofstream(m_root / "built" / name) << "built " << name; }

    // Describes one extension with the library under test and code.twl. No test writes code.twl to
    // disk, so a true result also shows that its entry is not looked for as a library. Without
    // withLibraries the last argument is an empty string, which leaves only the game folder to
    // search.
    bool Copy(const std::string& library, std::string* error, bool withLibraries = false) const
    {
        PackExtension extension;
        extension.name = "x";
        extension.files = {{library, "", "", 1, {}}, {"code.twl", "", "", 2, {}}};
        return Pack_CopyExtensionLibraries((m_root / "game").string(), {extension}, (m_root / "out").string(), error,
                                           withLibraries ? (m_root / "built").string() : std::string());
    }

    bool Copied(const std::string& name) const { return fs::is_regular_file(m_root / "out" / name); }
    // A missing file reads as an empty text, which differs from anything that Write or WriteBuilt
    // stores.
    std::string CopiedText(const std::string& name) const
    {
        std::ifstream in(m_root / "out" / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path m_root;
};

TEST_F(ExtensionLibraries, TheNameItselfOrElseEveryLinuxNameIsCopied)
{
    std::string error;
    Write("lib/plain.so");
    ASSERT_TRUE(Copy("lib/plain.so", &error)) << error;
    EXPECT_TRUE(Copied("lib/plain.so"));

    Write("lib/libnative.so");
    Write("lib/native_x64.so");
    // No native.dll exists, so names are built from its stem "native": libnative.so and
    // native_x64.so. Both are present and both are copied, still under lib/, where an exact match
    // as with plain.so above is copied by itself.
    ASSERT_TRUE(Copy("lib/native.dll", &error)) << error;
    EXPECT_TRUE(Copied("lib/libnative.so"));
    EXPECT_TRUE(Copied("lib/native_x64.so"));
    EXPECT_FALSE(Copied("lib/native.dll"));

    // The first two have no file under their own name or a derived one. The last two are refused
    // for the name alone: ../outside.so is never created, yet the message speaks of the game
    // folder and not of a missing file.
    const struct {
        const char* library;
        const char* error;
    } faults[] = {
        {"missing.dll", "is not in"},
        {"bare", "is not in"},
        {"../outside.so", "must name a file inside the game folder"},
        {"/etc/passwd", "must name a file inside the game folder"},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.library);
        EXPECT_FALSE(Copy(fault.library, &error));
        EXPECT_NE(error.find(fault.error), std::string::npos) << error;
    }
    // The target is a regular file inside the game folder that was copied without complaint above,
    // so it is the link itself that is refused, wherever it points.
    fs::create_symlink(m_root / "game" / "lib" / "plain.so", m_root / "game" / "linked.so");
    EXPECT_FALSE(Copy("linked.so", &error));
    EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
}

// Goes through the places a library can be in (both folders, only the build's, only the game's,
// neither) and then drops the build's folder again.
TEST_F(ExtensionLibraries, TheLibrariesFolderIsSearchedBeforeTheGameFolder)
{
    std::string error;
    // In both: the build's wins.
    Write("lib/plain.so");
    WriteBuilt("lib/plain.so");
    ASSERT_TRUE(Copy("lib/plain.so", &error, true)) << error;
    // Both folders hold lib/plain.so, so only the "built " prefix shows which one was taken.
    EXPECT_EQ(CopiedText("lib/plain.so"), "built lib/plain.so");
    // Only the build made it: copied from there, under the same name.
    WriteBuilt("libnative_cursor.so");
    ASSERT_TRUE(Copy("libnative_cursor.so", &error, true)) << error;
    EXPECT_EQ(CopiedText("libnative_cursor.so"), "built libnative_cursor.so");
    // Only in the game folder: taken from there still.
    Write("lib/libgame.so");
    // The derived names are tried in the game folder as well when the build's folder has no match:
    // lib/game.dll leads to lib/libgame.so.
    ASSERT_TRUE(Copy("lib/game.dll", &error, true)) << error;
    EXPECT_EQ(CopiedText("lib/libgame.so"), "lib/libgame.so");
    // In neither: both folders are named.
    EXPECT_FALSE(Copy("missing.so", &error, true));
    // The folders appear in the order they are searched, the build's first.
    EXPECT_NE(error.find((m_root / "built").string() + " or " + (m_root / "game").string()), std::string::npos)
        << error;
    // Without the folder a library only the build made is not found.
    EXPECT_FALSE(Copy("libnative_cursor.so", &error));
    // Links in the build's folder are refused as in the game's.
    fs::create_symlink(m_root / "built" / "lib" / "plain.so", m_root / "built" / "linked.so");
    // The link exists only in the build's folder here, so the refusal has to come from the check
    // made there and not from the game folder's.
    EXPECT_FALSE(Copy("linked.so", &error, true));
    EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
}

} // namespace

// Extension packages through the packer and the EXTN reader, their option queries, and a packed
// game's preparation, initialisation and finalisation on the test extension library, with the
// runner interface table seen from inside the library and the pre-graphics library.

#include "asset/Extension.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataFileWriter.h"
#include "ExtensionScripts.h"
#include "ExtensionTestSupport.h"
#include "ExtensionWriter.h"
#include "LoaderTestSupport.h"
#include "Pack.h"
#include "asset/Dll.h"
#include "asset/ExtensionPackage.h"
#include "core/Array.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/ObjectBase.h"
#include "core/VariableMap.h"
#include "lib/DsMap.h"
#include "net/HttpRequestList.h"
#include "runner/data/Container.h"
#include "runner/data/DataReader.h"

namespace {

// The EXTN chunk of an image, through the reader as the loader hands it over.
bool ReadExtensions(std::vector<uint8_t> image)
{
    // DataImage points into image and doesn't own the bytes. The parameter is this function's own
    // copy, so it stays alive for the whole read and the caller's vector is untouched.
    const DataImage data{image.data(), image.size()};
    std::vector<ChunkHeader> chunks;
    std::string error;
    EXPECT_TRUE(Container_List(data, &chunks, &error)) << error;
    // Stays true for an image without an EXTN chunk, so the absence of extensions counts as a
    // successful read.
    bool read = true;
    for (const ChunkHeader& header : chunks) {
        if (header.tag != Chunk_Tag("EXTN")) continue;
        DataReader chunk = Container_ChunkReader(data, header);
        // The call stands on the left of &&, so a later chunk would still be read after an earlier
        // one has failed.
        read = EXTN_Load(chunk) && read;
    }
    return read;
}

// Uses the packer's own writer, so the tests built on it check writer and reader against each
// other. Finish comes last, since it hands out the completed image.
std::vector<uint8_t> PackExtensions(const std::vector<PackExtension>& extensions)
{
    DataFileWriter file;
    Pack_WriteExtensions(file, extensions);
    return file.Finish();
}

// Handles bool and undefined itself, so true stays distinct from the number 1. Strings still come
// out in quotes through Show.
std::string ShowValue(const RValue& value)
{
    if (value.Kind() == VALUE_BOOL) return value.AsBool() ? "true" : "false";
    if (value.Kind() == VALUE_UNDEFINED) return "undefined";
    return Show(value);
}

// Eight options whose values sit on the edges of the conversions: three ways to write true, a
// number followed by text, text without a number, a kind of 7, and the name "title" twice. The
// tests count on eight entries with seven different names and on the order given here.
PackExtension Options()
{
    PackExtension extension;
    extension.name = "Settings";
    extension.options = {{"on", "True", EXTENSION_OPTION_BOOL},
                         {"lower", "true", EXTENSION_OPTION_BOOL},
                         {"digit", "1", EXTENSION_OPTION_BOOL},
                         {"speed", "2.5 fast", EXTENSION_OPTION_REAL},
                         {"none", "x", EXTENSION_OPTION_REAL},
                         {"title", "Lanes", EXTENSION_OPTION_STRING},
                         {"odd", "1", 7},
                         {"title", "Second", EXTENSION_OPTION_STRING}};
    return extension;
}

using ExtensionPackages = ExtensionTest;

TEST_F(ExtensionPackages, ThePackersChunkReadsBackFieldByField)
{
    PackExtension first;
    first.name = "Native";
    first.folder = "NativeFolder";
    // Scripts call the first name, and the second is what the library exports. The id follows
    // them; it is chosen by the package and has nothing to do with the position in the list.
    PackExtensionFunction add{"ext_add", "mix_rrr", 3, 12, EXTENSION_VALUE_REAL, {2, 2}};
    PackExtensionFunction wide{"ext_wide", "reals_16", 4, 11, EXTENSION_VALUE_STRING, std::vector<uint32_t>(18, 2)};
    // Index 1 is among the sixteen argument kinds that can be read back, and index 16 is the first
    // beyond them. Both differ from the 2 that fills the other slots, so a kept value and a lost
    // one can be told apart below.
    wide.argKinds[1] = 3;
    wide.argKinds[16] = 1;
    first.files = {{"twltestext.dll", "ext_initialise", "ext_finalise", 1, {add, wide}},
                   {"code.twlx", "", "", 2, {{"ext_in_script", "ext_in_script", 9, 11, 2, {}}}}};
    ASSERT_TRUE(ReadExtensions(PackExtensions({first, Options()})));

    ASSERT_EQ(Extension_PackageCount(), 2);
    EXPECT_EQ(Extension_FindPackage("Settings"), 1);
    // Package names are compared with case.
    EXPECT_EQ(Extension_FindPackage("settings"), -1);
    const CExtensionPackage& package = *Extension_GetPackage(0);
    EXPECT_STREQ(package.m_folder.Get(), "NativeFolder");
    EXPECT_EQ(package.m_third.Get(), nullptr);
    ASSERT_EQ(package.GetFileCount(), 2);
    const CExtensionFile& library = *package.GetFile(0);
    EXPECT_STREQ(library.m_fileName.Get(), "twltestext.dll");
    EXPECT_STREQ(library.m_initFunction.Get(), "ext_initialise");
    EXPECT_STREQ(library.m_finalFunction.Get(), "ext_finalise");
    EXPECT_FALSE(library.IsScriptFile());
    EXPECT_TRUE(package.GetFile(1)->IsScriptFile());
    EXPECT_TRUE(package.GetFile(1)->m_initFunction.IsEmpty());
    ASSERT_EQ(library.GetFunctionCount(), 2);
    const CExtensionFunction& function = *library.GetFunction(0);
    EXPECT_STREQ(function.m_externalName.Get(), "mix_rrr");
    EXPECT_EQ(function.m_id, 3);
    EXPECT_EQ(function.m_kind, 12u);
    EXPECT_EQ(function.m_argumentCount, 2);
    const CExtensionFunction& many = *library.GetFunction(1);
    EXPECT_EQ(many.m_argumentCount, 18) << "the count is kept whole";
    EXPECT_EQ(many.m_returnKind, EXTENSION_VALUE_STRING);
    EXPECT_EQ(many.GetArgumentKind(1), 3u) << "kind 3 is kept as it is";
    EXPECT_EQ(many.GetArgumentKind(16), EXTENSION_VALUE_REAL) << "kinds past 16 read as real";

    // The answer is the function's id and not its place: ext_wide is second in its file and gives
    // 4.
    EXPECT_EQ(Extension_FindFunction("ext_wide"), 4);
    EXPECT_EQ(Extension_FindFunction("ext_in_script"), 9);
    EXPECT_EQ(Extension_FindFunction("mix_rrr"), -1) << "scripts use the name, not the export";
}

TEST_F(ExtensionPackages, OptionsReadByTheirKinds)
{
    ASSERT_TRUE(ReadExtensions(PackExtensions({Options()})));
    // A bool option is true for the exact text "True", so "true" and "1" both read as false. A
    // real takes the number at the front, 2.5 from "2.5 fast", and 0 if there is none. The option
    // of kind 7 gives undefined, just like a name that doesn't exist, and a repeated name gives
    // its first value.
    const struct {
        const char* option;
        const char* expected;
    } cases[] = {
        {"on", "true"}, {"lower", "false"},     {"digit", "false"},   {"speed", "2.5"},
        {"none", "0"},  {"title", "\"Lanes\""}, {"odd", "undefined"}, {"missing", "undefined"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        OwnedValue value;
        Extension_GetOptionValue(0, c.option, value.get());
        EXPECT_EQ(ShowValue(*value.get()), c.expected);
    }
    // The count and the list of names keep the repeated "title", so they have one entry more than
    // the struct below has members.
    EXPECT_EQ(Extension_GetOptionCount(0), 8);

    OwnedValue names;
    Extension_GetOptionNames(0, names.get());
    ASSERT_EQ(names.get()->Kind(), VALUE_ARRAY);
    ASSERT_EQ(Array_Length(names.get()->AsArray()), 8);
    EXPECT_EQ(Show(*Array_Element(names.get()->AsArray(), 7)), "\"title\"");

    // A repeated name is one member, holding the first option's value.
    OwnedValue options;
    Extension_GetOptions(0, options.get());
    ASSERT_EQ(options.get()->Kind(), VALUE_OBJECT);
    PTObjectBase* object = options.get()->AsObject();
    EXPECT_EQ(object->m_variables->count, 7u);
    EXPECT_EQ(Show(*object->FindValueByName("title")), "\"Lanes\"");
    EXPECT_EQ(ShowValue(*object->FindValueByName("on")), "true");

    // With one package loaded, 0 is the sole valid index and these are its neighbours. The count
    // is -1 here, which differs from the 0 of a package that has no options.
    for (const int32_t outside : {-1, 1}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(Extension_GetOptionCount(outside), -1);
        OwnedValue none;
        Extension_GetOptionNames(outside, none.get());
        EXPECT_EQ(none.get()->Kind(), VALUE_UNDEFINED);
        Extension_GetOptions(outside, none.get());
        EXPECT_EQ(none.get()->Kind(), VALUE_UNDEFINED);
    }

    // Reading a chunk replaces the packages of the previous read: after an empty one, neither the
    // old package nor a function can be found.
    ASSERT_TRUE(ReadExtensions(PackExtensions({})));
    EXPECT_EQ(Extension_PackageCount(), 0);
    EXPECT_EQ(Extension_FindPackage("Settings"), -1);
    EXPECT_EQ(Extension_FindFunction("ext_add"), -1);
}

TEST_F(ExtensionPackages, ZeroOffsetsReadAsEmptyAndImpossibleChunksAreRefusedWhole)
{
    // One package whose file and option lists are none, then one whose file holds a function
    // record offset of none.
    DataFileWriter file;
    ChunkWriter& chunk = file.Chunk("EXTN");
    // The positions are bytes from the chunk's start. The count takes 0 to 3 and the two record
    // offsets 4 to 11, so the first record is at 12. A record is five fields of four bytes, which
    // puts the second at 32 and the end of both at 52. A field added or removed here shifts every
    // offset given below.
    chunk.U32(2);
    chunk.OffsetOfHere(12);
    chunk.OffsetOfHere(32);
    for (const char* name : {"Empty", "Fresh"}) {
        chunk.String("folder");
        chunk.String(name);
        chunk.U32(0);
        // The zero stands where the offset of the file list belongs. "Fresh" points at the list
        // written after both records; the option list that follows is none for both packages.
        if (std::string(name) == "Empty") {
            chunk.U32(0);
        } else {
            chunk.OffsetOfHere(52);
        }
        chunk.U32(0);
    }
    chunk.U32(1);           // the file list at 52
    chunk.OffsetOfHere(60); // the file record at 60
    chunk.String("libtwltestext.so");
    // Neither an initialiser nor a finaliser. After these come the 1 that the packer's library
    // files carry too and a count of one function.
    chunk.U32(0);
    chunk.U32(0);
    chunk.U32(1);
    chunk.I32(1);
    chunk.U32(0); // a function record offset of none
    ASSERT_TRUE(ReadExtensions(file.Finish()));
    ASSERT_EQ(Extension_PackageCount(), 2);
    EXPECT_EQ(Extension_GetPackage(0)->GetFileCount(), 0);
    EXPECT_EQ(Extension_GetOptionCount(0), 0);
    // A record offset of zero still counts as a function. The object exists but was never filled,
    // so its name is null and its argument count -1, and code that walks the functions can't take
    // a non-null entry as one with a name.
    const CExtensionFunction* fresh = Extension_GetPackage(1)->GetFile(0)->GetFunction(0);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->m_name.Get(), nullptr);
    EXPECT_EQ(fresh->m_argumentCount, -1);

    PackExtension large;
    large.name = "Large";
    // The id is one past the largest allowed. Options() is packed ahead of this package, so a
    // valid package goes down with it.
    large.files = {{"libtwltestext.so", "", "", 1, {{"far", "mix_r", EXTENSION_MAX_FUNCTION_ID + 1, 11, 2, {}}}}};
    EXPECT_FALSE(ReadExtensions(PackExtensions({Options(), large})));
    EXPECT_EQ(Extension_PackageCount(), 0) << "nothing of a refused chunk is kept";

    std::vector<uint8_t> image = PackExtensions({Options()});
    const DataImage data{image.data(), image.size()};
    std::vector<ChunkHeader> chunks;
    std::string error;
    // Listed just to learn where the chunk's data begins in the image, so that its first four
    // bytes can be overwritten.
    ASSERT_TRUE(Container_List(data, &chunks, &error));
    // The package count past the chunk's end.
    std::memset(image.data() + chunks[0].dataOffset, 0xFF, 4);
    // The count now reads as 0xFFFFFFFF, far more offsets than the chunk can hold.
    EXPECT_FALSE(ReadExtensions(image));
    EXPECT_EQ(Extension_PackageCount(), 0);
}

// A packed game whose extensions name the test library twice, a library without an initialiser,
// a script file and the runner maker's own package.
class ExtensionGame : public LoaderTest, public ExtensionGameFolder {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        std::string error;
        ASSERT_TRUE(Pack_LoadManifest(TWL_CODE_MANIFEST_PATH, &m_manifest, &error)) << error;
        std::filesystem::copy_file(TWL_TEST_PLAIN_LIBRARY, GameFile("plain.so"));
        // The counters are globals that outlive a test, so they start at zero here and a test sees
        // its own runs alone.
        g_extensionScriptInits = 0;
        g_extensionScriptFinals = 0;
    }

    void TearDown() override { LoaderTest::TearDown(); }

    // Packs the game, loads it, sets the directories and prepares it, in that order, and gives
    // false if the load or the preparation fails. It stops short of Extension_Initialise, so a
    // test can look at the state between preparation and start.
    bool Start(std::vector<PackExtension> extensions)
    {
        PackGame game;
        game.general.name = "extensions";
        game.extensions = std::move(extensions);
        if (!Load(Pack_Build(game, m_manifest))) return false;
        UseDirectories();
        return PrepareGame();
    }

    // The expectations of the tests rest on these ids. ext_negative has an id below zero,
    // ext_missing names an export the library doesn't have, in_script lies in a script file, and
    // maker_only carries the largest id, 80. ext_initialise is both a function here and a compiled
    // script, while ext_finalise has no script of its name.
    static std::vector<PackExtension> Packages()
    {
        PackExtension tests;
        tests.name = "Tests";
        tests.files = {
            {"twltestext.dll",
             "ext_initialise",
             "ext_finalise",
             1,
             {{"ext_add", "mix_rrr", 3, 12, 2, {2, 2}},
              {"ext_initialise", "ext_initialise", 9, 11, 2, {}},
              {"ext_finalise", "ext_finalise", 10, 11, 2, {}},
              {"ext_builtin", "ext_builtin", 5, 11, 2, {}},
              {"ext_report", "ext_interface_report", 7, 11, 2, {}},
              {"ext_struct", "ext_struct_argument", 8, 11, 2, {}},
              {"ext_callbacks", "RegisterCallbacks", 6, 11, 2, {2, 2, 2, 2}},
              {"ext_negative", "mix_r", -4, 11, 2, {}},
              {"ext_missing", "no_such_export", 2, 11, 2, {}}}},
            {"libtwltestext.so", "", "", 1, {}},
            {"plain.so", "", "ext_script_final", 1, {{"plain_seven", "plain_seven", 1, 11, 2, {}}}},
            {"code.twlx", "", "", 2, {{"in_script", "in_script", 50, 11, 2, {}}}},
        };
        // Preparation leaves this package's function out, yet its init function still runs at the
        // start of the game.
        PackExtension maker;
        maker.name = "Maker";
        maker.folder = "PeltoGames";
        maker.files = {{"libtwltestext.so", "ext_initialise", "", 1, {{"maker_only", "mix_r", 80, 11, 2, {}}}}};
        return {tests, maker};
    }

    std::vector<CodeManifestEntry> m_manifest;
};

TEST_F(ExtensionGame, PreparationBindsLibraryFunctionsAndHandsEachFileTheInterface)
{
    ASSERT_TRUE(Start(Packages())) << Errors();
    EXPECT_EQ(Extension_GetHighestFunctionIndex(), 50) << "script files count, the maker's package does not";
    for (const int32_t id : {1, 2, 3, 5, 6, 7, 8, 9, 10}) EXPECT_EQ(Extension_IdKind(id), EXTENSION_KIND_DLL) << id;
    // ext_missing is entered as a library function all the same, but with the DLL index -1, for
    // which DLL_Call answers real 0.
    EXPECT_EQ(Extension_IdDllIndex(2), -1) << "a definition that failed";
    // No function has the id 4; this shows that ext_negative's -4 was not entered without its
    // sign.
    EXPECT_EQ(Extension_IdKind(4), -1);
    EXPECT_EQ(Extension_IdKind(50), -1) << "a script file's function is no library function";
    EXPECT_EQ(Extension_IdKind(80), -1);
    EXPECT_NE(Debug().find("Extension function ext_negative of twltestext.dll has the id -4"), std::string::npos)
        << Debug();

    // Both files of the test library got the table; the plain library got none, silently.
    EXPECT_EQ(Events(), "callbacks\ninterface 752 bytes\ninterface 752 bytes\n");
    EXPECT_EQ(Debug().find("PTExtensionInitialise"), std::string::npos) << Debug();
    // Fetches the library's own export directly, which gives back the pointers its
    // RegisterCallbacks received. The script function packed under the name ext_callbacks is bound
    // to RegisterCallbacks, not to this one. The addresses are compared in order, because the
    // library can tell the four apart by position alone.
    const auto callbacksOf = Export<void* const* (*)()>("ext_callbacks");
    ASSERT_NE(callbacksOf, nullptr);
    void* const* callbacks = callbacksOf();
    EXPECT_EQ(callbacks[0], reinterpret_cast<void*>(&Async_CreateEventRequest));
    EXPECT_EQ(callbacks[1], reinterpret_cast<void*>(&CreateDsMap));
    EXPECT_EQ(callbacks[2], reinterpret_cast<void*>(&DsMapAddStringReal));
    EXPECT_EQ(callbacks[3], reinterpret_cast<void*>(&DsMapAddStringString));

    // Scripts reach the functions by name, through both call shapes.
    int32_t id = -1;
    ASSERT_TRUE(Code_Function_Find("ext_add", &id));
    // Extension functions share one number range with the other script functions, so the package's
    // id 3 is found as an offset from the first extension id.
    EXPECT_EQ(id, FUNCTION_ID_FIRST_EXTENSION + 3);
    Arguments two;
    two.Real(2).Real(3);
    // This call takes an array of pointers to values, while DLL_Call takes the values in one
    // block, so the pointers are collected first.
    RValue* arguments[2] = {&two.Data()[0], &two.Data()[1]};
    OwnedValue result;
    CallExtensionFunction(nullptr, nullptr, result.get(), 2, id, arguments);
    EXPECT_EQ(Show(*result.get()), "102");
    EXPECT_EQ(LastCall(), "mix_rrr(2, 3)");
    ASSERT_TRUE(Code_Function_Find("ext_builtin", &id));
    // The package gives ext_builtin no argument kinds, yet one argument gets through: in this
    // shape the count comes from the call. The result shows that count, 1, and the value 2.
    CallExtensionFunction(nullptr, nullptr, result.get(), 1, id, arguments);
    EXPECT_EQ(Show(*result.get()), "\"builtin 1 - 2\"");
    ASSERT_TRUE(Code_Function_Find("plain_seven", &id));
    CallExtensionFunction(nullptr, nullptr, result.get(), 0, id, arguments);
    EXPECT_EQ(Show(*result.get()), "7");
}

TEST_F(ExtensionGame, StartAndEndRunEachFilesFunctionsScriptsFirst)
{
    ASSERT_TRUE(Start(Packages())) << Errors();
    // Drops what the preparation recorded, so the events below come from the start and the end of
    // the game.
    ClearLibrary();
    ASSERT_TRUE(Extension_Initialise());
    EXPECT_EQ(g_extensionScriptInits, 2) << "the script of that name, for the maker's package too";
    EXPECT_EQ(Events(), "") << "not the library's function of the same name";
    // twltestext.dll names ext_finalise, which exists in the library alone and so leaves an event.
    // plain.so names ext_script_final, which runs as a script and raises the counter.
    ASSERT_TRUE(Extension_Finalise());
    EXPECT_EQ(Events(), "finalise\n");
    EXPECT_EQ(g_extensionScriptFinals, 1);

    std::vector<PackExtension> missing = Packages();
    // The second file had no init function. Now it names one that is neither a script nor a
    // function of a library, which makes the start fail.
    missing[0].files[1].init = "nowhere";
    StartAnotherPass();
    ASSERT_TRUE(Start(missing)) << Errors();
    // Has to be alive before the call, so the error is held back and Seen can tell that there was
    // one.
    ErrorSuppressionScope suppressed;
    EXPECT_FALSE(Extension_Initialise());
    EXPECT_TRUE(suppressed.Seen());
}

TEST_F(ExtensionGame, TheInterfaceTableSeenFromInsideTheLibrary)
{
    ASSERT_TRUE(Start(Packages())) << Errors();
    int32_t id = -1;
    ASSERT_TRUE(Code_Function_Find("ext_report", &id));
    OwnedValue result;
    CallExtensionFunction(nullptr, nullptr, result.get(), 0, id, nullptr);
    // The library writes this report from calls it makes through the table. YWJj is the base64
    // text of the three bytes abc, for which 7 is refused and 8 is enough. The line on keys shows
    // that a list with room for two is not overrun when there are three.
    EXPECT_EQ(Show(*result.get()), "\"size 752, slot 31 null, data slots set\n"
                                   "base64 of 3 bytes: 7 refused, 8 gives YWJj\n"
                                   "keys with room for 2: 2 stored of 3\n"
                                   "empty buffer: true, null, size 0\n\"");

    ASSERT_TRUE(Code_Function_Find("ext_struct", &id));
    Arguments real;
    real.Real(1);
    RValue* argument = real.Data();
    // The error crosses the library's frames as a C++ exception and is caught here; a normal
    // return would reach ADD_FAILURE. The sole argument is called "argument 1", so the message
    // counts from one.
    try {
        CallExtensionFunction(nullptr, nullptr, result.get(), 1, id, &argument);
        ADD_FAILURE() << "a real passed for a struct raised nothing";
    } catch (const RuntimeError& error) {
        EXPECT_NE(std::string(error.what()).find("argument 1 incorrect type (number) expecting a struct (object)"),
                  std::string::npos)
            << error.what();
    }
}

TEST_F(ExtensionGame, ThePreGraphicsLibraryIsTheFirstOfTheListThatExists)
{
    // The second list has empty entries at the front, in the middle and at the end. They are
    // passed over in the same way as the file that doesn't exist.
    for (const char* list : {"missing.so|libtwltestext.so", "|missing.so||libtwltestext.so|"}) {
        SCOPED_TRACE(list);
        Extension_RunPreGraphicsInit(list, "PreGraphicsInitialisation", "the argument");
        EXPECT_NE(Events().find("pre-graphics \"the argument\"\n"), std::string::npos) << Events();
        // Otherwise the second list could pass on the event the first one left.
        ClearLibrary();
    }
    // If none of the files exists, nothing is raised: the failure appears in the debug output,
    // with the list as it was given.
    Extension_RunPreGraphicsInit("a.so|b.so", "PreGraphicsInitialisation", "");
    EXPECT_NE(Debug().find("Failed to initialized extension, tried files: a.so|b.so.\n"), std::string::npos) << Debug();
}

} // namespace

// The DLL layer on the test extension library: definitions and their reuse, the call shapes, the
// conversions of arguments and results, freeing, -ext, the library's Linux names, and the
// inspection of files that do not load.

#include "asset/Dll.h"

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ExtensionTestSupport.h"
#include "core/Array.h"

namespace {

// Runs DLL_Define, DLL_Call, DLL_Free and DLL_InspectFile against a real shared library that
// records the calls it receives as text. A test defines an export to get an index, hands that
// index and its arguments to Call, and compares the shown result and the record from LastCall. The
// fixture supplies the library's path, that record and the debug output, so a test that expects
// silence clears the record first. kReal is all zeros, which marks its sixteen arguments as reals
// for tests that call DLL_Define directly.
constexpr int32_t kReal[16] = {};

// Defines function of the game's library with kinds given as "rs.." (r real, s string).
int32_t Define(const char* function, const std::string& kinds, bool textResult)
{
    // Zeroed, so positions without a kind read as real. The loop stops at DLL_MAX_ARGUMENTS, but
    // the full length of kinds is still passed on, so the definition's own limit check sees the
    // true count. "rs" gives flags {0, 1, 0, ...} and a count of 2.
    int32_t flags[DLL_MAX_ARGUMENTS + 1] = {};
    for (size_t i = 0; i < kinds.size() && i < size_t(DLL_MAX_ARGUMENTS); ++i) flags[i] = kinds[i] == 's' ? 1 : 0;
    return DLL_Define("libtwltestext.so", function, 0, int32_t(kinds.size()), flags, textResult);
}

// Show puts string results in quotes and leaves numbers bare, so a text result can't pass for a
// real one in the comparisons.
std::string Call(int32_t index, Arguments& arguments)
{
    OwnedValue result;
    DLL_Call(nullptr, nullptr, index, arguments.Count(), arguments.Data(), result.get());
    return Show(*result.get());
}

using Dll = ExtensionTest;

TEST_F(Dll, DefinitionsShareTheirLibraryAndAFreedLibraryAnswersZero)
{
    // A mix_ name spells its signature: the first letter after the underscore is the result and
    // the others are the arguments. mix_rrr takes two reals and gives a real.
    const int32_t first = Define("mix_rrr", "rr", false);
    ASSERT_GE(first, 0) << Debug();
    EXPECT_EQ(Define("mix_rrr", "rr", false), first) << "the same function again";
    const int32_t second = Define("mix_srs", "rs", true);
    // Had the repeated definition above added an entry of its own, this index would be first + 2.
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(DLL_GetFunction(first)->module, DLL_GetFunction(second)->module) << "one load for both";
    EXPECT_EQ(DLL_GetFunction(first)->libraryPath, Library());
    EXPECT_EQ(DLL_FunctionCount(), 2);

    Arguments arguments;
    arguments.Real(1.5).Real(2);
    // The mix_ exports with a real result answer 100 plus their argument count, hence 102 for two.
    EXPECT_EQ(Call(first, arguments), "102");
    EXPECT_EQ(LastCall(), "mix_rrr(1.5, 2)");

    // Loaded once: a single unload takes it out of the process.
    DLL_Free(Library().c_str());
    EXPECT_FALSE(Loaded());
    EXPECT_EQ(Call(first, arguments), "0");
    // The entry outlives its library, so an index a script still holds stays valid to pass and
    // gives real 0 instead of a jump into unloaded code.
    EXPECT_EQ(Define("mix_rrr", "rr", false), first) << "a new definition takes the old index";
    EXPECT_EQ(Call(first, arguments), "0") << "and still answers real 0";
    EXPECT_FALSE(Loaded()) << "the load the redefinition made is given back";
}

TEST_F(Dll, DefinitionsPastTheShapesAreRefusedWithTheirMessages)
{
    // A string in the fifth place: five is the smallest count at which the all-numbers rule
    // applies.
    const int32_t flags[DLL_MAX_ARGUMENTS + 1] = {0, 0, 0, 0, 1};
    // 17 is one past the limit while kReal has 16 entries, so the count has to be refused before a
    // flag at index 16 is read.
    EXPECT_EQ(DLL_Define("libtwltestext.so", "reals_16", 0, 17, kReal, false), -1);
    EXPECT_NE(Debug().find("ERROR :: DLL_Define :: function reals_16 has too many parameters (limit 16) - has 17\n"),
              std::string::npos)
        << Debug();
    EXPECT_EQ(DLL_Define("libtwltestext.so", "reals_5", 0, 5, flags, false), -1);
    EXPECT_NE(Debug().find("ERROR :: DLL_Define :: function reals_5 has more than 4 parameters and they are not all "
                           "numbers\n"),
              std::string::npos)
        << Debug();
    // Must stay ahead of the next definition, which is accepted and does load the library.
    EXPECT_FALSE(Loaded()) << "nothing is loaded for a refused definition";
    EXPECT_GE(DLL_Define("libtwltestext.so", "reals_16", 0, 16, kReal, false), 0);

    // Drops the earlier messages, so the one found below belongs to this definition. Here the
    // library loads and the lookup of the name fails; the bracketed list repeats the flags, "rs"
    // as [0, 1].
    ClearDebug();
    EXPECT_EQ(Define("no_such_function", "rs", false), -1);
    EXPECT_NE(Debug().find("Could not find function \"no_such_function\" in \"" + Library() +
                           "\" with argument types [0, 1].\n"),
              std::string::npos)
        << Debug();
}

TEST_F(Dll, EveryMixedShapeAndEveryAllDoublesCountGetsItsArgumentsInPlace)
{
    const char* const texts[] = {"zero", "one", "two", "three"};
    for (const bool textResult : {false, true}) {
        for (int count = 0; count <= 4; ++count) {
            // Bit i of mask makes argument i a string, so count 2 goes through rr, sr, rs and ss.
            // Counts 0 to 4 give 1 + 2 + 4 + 8 + 16 = 31 shapes for each result kind.
            for (uint32_t mask = 0; mask < (1u << count); ++mask) {
                std::string kinds;
                std::string expected;
                Arguments arguments;
                for (int i = 0; i < count; ++i) {
                    const bool text = ((mask >> i) & 1u) != 0;
                    kinds += text ? 's' : 'r';
                    // Every position has a value of its own, so swapped arguments show in the
                    // record. Count 2 with mask 2 expects 1.5, "one".
                    expected += std::string(i > 0 ? ", " : "") +
                                (text ? "\"" + std::string(texts[i]) + "\"" : std::to_string(i + 1) + ".5");
                    if (text)
                        arguments.String(texts[i]);
                    else
                        arguments.Real(i + 1.5);
                }
                // With a text result, the same count 2 and mask 2 give the name mix_srs.
                const std::string name = std::string("mix_") + (textResult ? 's' : 'r') + kinds;
                SCOPED_TRACE(name);
                const int32_t index = Define(name.c_str(), kinds, textResult);
                ASSERT_GE(index, 0) << Debug();
                const std::string record = name + "(" + expected + ")";
                // A text export returns its own record as the result, while a real one gives the
                // number, 104 for four arguments.
                EXPECT_EQ(Call(index, arguments), textResult ? "\"" + record + "\"" : std::to_string(100 + count));
                EXPECT_EQ(LastCall(), record);
            }
        }
    }
    // Above four arguments the definition accepts all-real signatures alone, so one export for
    // each count covers the rest.
    for (int count = 5; count <= DLL_MAX_ARGUMENTS; ++count) {
        const std::string name = "reals_" + std::to_string(count);
        SCOPED_TRACE(name);
        const int32_t index = Define(name.c_str(), std::string(size_t(count), 'r'), false);
        ASSERT_GE(index, 0) << Debug();
        Arguments arguments;
        // Each argument counts times its position, so an exchange of two would change the sum.
        // Five arguments give 1 + 4 + 9 + 16 + 25 = 55.
        double weighted = 0;
        for (int i = 0; i < count; ++i) {
            arguments.Real(i + 1);
            weighted += (i + 1) * (i + 1);
        }
        char expected[32];
        std::snprintf(expected, sizeof expected, "%g", weighted);
        EXPECT_EQ(Call(index, arguments), expected);
    }
}

TEST_F(Dll, ArgumentsAreConvertedByTheDefinitionAndResultsByTheirKind)
{
    // Static, so the lambda below can use it without a capture; a capturing lambda would not
    // convert to the plain function pointer fill.
    static char raw[] = "raw text";
    const int32_t realText = Define("mix_rrs", "rs", false);
    // Two exports whose text result has no text, one without arguments and one with five reals, so
    // the mixed and the all-doubles call paths are both covered.
    const int32_t nullText = Define("ext_null_text", "", true);
    const int32_t nullReals = Define("reals_null_text", "rrrrr", true);
    ASSERT_GE(realText, 0);
    ASSERT_GE(nullText, 0);
    ASSERT_GE(nullReals, 0);
    // The flags of the definition decide the conversion, not the kind of the value: the string "7"
    // arrives as 0 rather than 7, and a real arrives as a null string. The int64 is 2 to the 40th,
    // 1099511627776, which the record prints with six digits.
    const struct {
        const char* what;
        void (*fill)(Arguments&);
        const char* expected;
    } cases[] = {
        {"a string where a real is defined, a real where a string is", [](Arguments& a) { a.String("7").Real(7); },
         "mix_rrs(0, null)"},
        {"a bool and a pointer value", [](Arguments& a) { a.Bool(true).Pointer(raw); }, "mix_rrs(1, \"raw text\")"},
        {"an int64", [](Arguments& a) { a.Int64(int64_t(1) << 40).String("s"); }, "mix_rrs(1.09951e+12, \"s\")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Arguments arguments;
        c.fill(arguments);
        EXPECT_EQ(Call(realText, arguments), "102");
        EXPECT_EQ(LastCall(), c.expected);
    }

    Arguments none;
    EXPECT_EQ(Call(nullText, none), "string without text");
    Arguments five;
    five.Real(1).Real(2).Real(3).Real(4).Real(5);
    EXPECT_EQ(Call(nullReals, five), "string without text");
    EXPECT_EQ(LastCall(), "reals_null_text(1, 2, 3, 4, 5)");

    // A wrong argument count never enters the library.
    ClearLibrary();
    Arguments three;
    three.Real(1).String("b").Real(3);
    EXPECT_EQ(Call(realText, three), "0");
    Arguments one;
    one.Real(1);
    EXPECT_EQ(Call(realText, one), "0");
    // Both ends just outside the table. -1 is also what a failed definition returns, so a caller
    // that ignores the failure gets 0.
    EXPECT_EQ(Call(-1, one), "0");
    EXPECT_EQ(Call(DLL_FunctionCount(), one), "0");
    EXPECT_EQ(LastCall(), "");
}

TEST_F(Dll, ExtSwitchSilencesPlainExportsButNotTheBuiltinShape)
{
    const int32_t plain = Define("mix_rr", "r", false);
    const int32_t reals = Define("reals_5", "rrrrr", false);
    const int32_t builtin = Define("ext_builtin", "", false);
    ASSERT_GE(builtin, 0) << Debug();
    EXPECT_EQ(DLL_GetFunction(plain)->lookupKind, DLL_LOOKUP_PLAIN);
    EXPECT_EQ(DLL_GetFunction(builtin)->lookupKind, DLL_LOOKUP_BUILTIN);
    // The library's built-in-shaped functions answer through the interface table it was given.
    GiveInterface();
    ClearLibrary();
    // Set after the definitions, so the switch is shown to act at the call and not at the
    // definition.
    g_Switches.extensionCalls = false;
    Arguments one;
    one.Real(4);
    Arguments five;
    five.Real(1).Real(1).Real(1).Real(1).Real(1);
    EXPECT_EQ(Call(plain, one), "0");
    EXPECT_EQ(Call(reals, five), "0");
    EXPECT_EQ(LastCall(), "") << "the library was entered";
    OwnedValue result;
    // This shape receives the argument count with the call, and the record shows it as 0.
    DLL_Call(nullptr, nullptr, builtin, 0, nullptr, result.get());
    EXPECT_EQ(LastCall(), "ext_builtin(0)");
}

TEST_F(Dll, AWindowsNameLoadsTheLinuxLibraryBesideItWithoutMovingTheCurrentDirectory)
{
    // Leaves no file called twlrenamed.dll and takes away the one Library() names, so the
    // definition below can succeed just by turning the Windows name into libtwlrenamed.so.
    std::filesystem::rename(Library(), GameFile("libtwlrenamed.so"));
    char before[4096];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    const int32_t index = DLL_Define("twlrenamed.dll", "ext_load_directory", 0, 0, nullptr, true);
    ASSERT_GE(index, 0) << Debug();
    EXPECT_EQ(DLL_GetFunction(index)->libraryPath, GameFile("twlrenamed.dll")) << "the path as the rules gave it";
    char after[4096];
    ASSERT_NE(getcwd(after, sizeof after), nullptr);
    EXPECT_STREQ(after, before);
    Arguments none;
    EXPECT_EQ(Call(index, none), "\"" + std::string(before) + "\"") << "the directory during the load";

    // A name without any '.' has no other names.
    std::filesystem::copy_file(GameFile("libtwlrenamed.so"), GameFile("libtwlbare.so"));
    // The copy is loadable under the name that would be derived, so -1 shows that no name was
    // derived, not that no library was there.
    EXPECT_EQ(DLL_Define("twlbare", "ext_load_directory", 0, 0, nullptr, true), -1);
    EXPECT_NE(Debug().find("dlopen(\"" + GameFile("twlbare") + "\") for function \"ext_load_directory\" failed"),
              std::string::npos)
        << Debug();
    EXPECT_NE(Debug().find("File doesn't exist."), std::string::npos);
}

TEST_F(Dll, InspectionTellsWhyAFileIsNoLibraryOfThisProcess)
{
    // Returns the path so the table below can create its files while it is being filled. The
    // stream is a temporary that closes at the end of its statement, so the bytes are on disk
    // before the path is used.
    const auto write = [&](const char* name, const std::vector<uint8_t>& bytes) {
        std::ofstream(GameFile(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return GameFile(name);
    };
    // 128 bytes get past the size check that ten bytes fail. The first four, 4D 5A 00 00, read as
    // a little-endian number give the 0x00005a4d of the message.
    std::vector<uint8_t> windows(128, 0);
    windows[0] = 'M';
    windows[1] = 'Z';
    std::vector<uint8_t> arm(128, 0);
    // The start of an ELF header: the signature, then 64-bit, little-endian and version 1. The
    // machine type is the 16-bit field at byte 18, so the single byte set there is enough for 183
    // or 62.
    const uint8_t header[] = {0x7F, 'E', 'L', 'F', 2, 1, 1};
    std::memcpy(arm.data(), header, sizeof header);
    arm[18] = 183;
    std::vector<uint8_t> own = arm;
    own[18] = 62;
    const struct {
        std::string path;
        const char* expected;
    } cases[] = {
        {GameFile("missing.so"), "File doesn't exist."},
        {(m_folder / "game").string(), "Path points to a directory, not a file."},
        {write("empty.so", {}), "The file is empty."},
        {write("ten.so", std::vector<uint8_t>(10, 1)), "The file is too small to be a valid library."},
        {write("windows.so", windows),
         "The file is not a valid library (expected a 0x464c457f signature, got 0x00005a4d). Looks like a Windows "
         "binary (DLL)."},
        {write("arm.so", arm), "Machine type mismatch - library is type 183 (AArch64), game is type 62 (x86-64)."},
        {write("own.so", own), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(DLL_InspectFile(c.path.c_str()), c.expected);
    }
    EXPECT_STREQ(DLL_MachineTypeName(62), "x86-64");
    EXPECT_STREQ(DLL_MachineTypeName(9999), "Unknown");

    // A failed load names dlopen, the system's reason and the inspection.
    EXPECT_EQ(DLL_Define("arm.so", "f", 0, 0, kReal, false), -1);
    EXPECT_NE(Debug().find("dlopen(\"" + GameFile("arm.so") + "\") for function \"f\" failed with error code"),
              std::string::npos)
        << Debug();
    EXPECT_NE(Debug().find("). Machine type mismatch - library is type 183"), std::string::npos) << Debug();
}

} // namespace

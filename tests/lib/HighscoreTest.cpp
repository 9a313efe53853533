// The high-score table: insertion by rank, the file byte for byte, damaged files, positions
// outside the table.

#include "lib/Highscore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileTestSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The table is shared by the whole process, so it is reset both before and after each test.
struct Table : testing::Test {
    Table() { Highscore_Init(); }
    ~Table() override { Highscore_Init(); }
};

// Puts the whole table in one string, best place first, so that a single comparison covers every
// name, score and position.
std::string Ranks()
{
    std::string out;
    for (int i = 1; i <= kHighscorePlaces; ++i)
        out += std::string(Highscore_GetName(i)) + ":" + std::to_string(Highscore_GetValue(i)) + " ";
    return out;
}

// Writes the lowest byte first whatever the machine's own order: 257 becomes 1, 1, 0, 0.
void PutU32(Bytes& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// A file's bytes: each place a name and a score.
Bytes FileOf(const std::vector<std::pair<std::string, int32_t>>& places)
{
    // The four zeros hold room for the length, which is known only once all places have been
    // written.
    Bytes out = {'H', 'I', 'S', 'C', 0, 0, 0, 0};
    for (const auto& [name, value] : places) {
        PutU32(out, uint32_t(name.size()));
        out.insert(out.end(), name.begin(), name.end());
        // Pads the name to a multiple of four. The outer remainder turns a padding of 4 into 0:
        // five bytes get three more, four get none.
        out.insert(out.end(), (4 - name.size() % 4) % 4, 0xF0);
        PutU32(out, uint32_t(value));
    }
    // The length counts the whole file, including these eight header bytes, so a file without
    // places says 8.
    for (int i = 0; i < 4; ++i) out[size_t(4 + i)] = uint8_t(out.size() >> (8 * i));
    return out;
}

TEST_F(Table, InsertionsTakeTheirRank)
{
    const std::string fresh = Ranks();
    EXPECT_EQ(Highscore_GetName(1), std::string(kHighscoreDefaultName));
    // The fresh table holds ten zeros, so another 0 would come eleventh and is dropped; the table
    // does not count as changed.
    Highscore_Add("zero", 0);
    EXPECT_EQ(Ranks(), fresh) << "an equal score goes after the ten already there";
    EXPECT_FALSE(Highscore_Changed());
    // Among equal scores the one added first stays ahead, so "second" goes below "first". The -3
    // added last ranks under the zeros and falls off the end.
    Highscore_Add("first", 100);
    Highscore_Add("second", 100);
    Highscore_Add("low", 5);
    Highscore_Add("", -3);
    EXPECT_EQ(Ranks(), "first:100 second:100 low:5 <nobody>:0 <nobody>:0 <nobody>:0 <nobody>:0 <nobody>:0 "
                       "<nobody>:0 <nobody>:0 ");
    EXPECT_TRUE(Highscore_Changed());
    // 0 and 11 are the nearest positions outside 1 to 10; all such positions read as an empty name
    // and a score of 0.
    for (int position : {0, 11, -1, 1000}) {
        SCOPED_TRACE(position);
        EXPECT_STREQ(Highscore_GetName(position), "");
        EXPECT_EQ(Highscore_GetValue(position), 0);
    }
    Highscore_Clear();
    EXPECT_EQ(Ranks(), fresh);
}

TEST_F(Table, TheFileByteForByte)
{
    Highscore_Add("five!", 7);
    Highscore_Add("four", 3);
    std::vector<std::pair<std::string, int32_t>> places = {{"five!", 7}, {"four", 3}};
    places.resize(kHighscorePlaces, {kHighscoreDefaultName, 0});
    // Built by the test's own FileOf, so Highscore_Encode is compared with a layout that does not
    // come from itself.
    const Bytes expected = FileOf(places);
    // A 5-byte name is padded with three 0xF0 bytes, a 4-byte one with none.
    EXPECT_EQ(Bytes(expected.begin() + 8, expected.begin() + 24),
              (Bytes{5, 0, 0, 0, 'f', 'i', 'v', 'e', '!', 0xF0, 0xF0, 0xF0, 7, 0, 0, 0}));
    // The first record takes 4 + 8 + 4 = 16 bytes after the header, so the second begins at 24,
    // and its 12 bytes end at 36.
    EXPECT_EQ(Bytes(expected.begin() + 24, expected.begin() + 36), (Bytes{4, 0, 0, 0, 'f', 'o', 'u', 'r', 3, 0, 0, 0}));
    EXPECT_EQ(Highscore_Encode(), expected);

    FileRoots roots;
    Highscore_Save();
    const std::string written = FileRoots::Get(roots.save / "hiscore.dat");
    EXPECT_EQ(Bytes(written.begin(), written.end()), expected);
    // A save that succeeds clears the changed mark.
    EXPECT_FALSE(Highscore_Changed());

    // Read back into a fresh table; saving again without a change writes nothing.
    Highscore_Init();
    Highscore_Load();
    EXPECT_EQ(Highscore_Encode(), expected);
    // The file is removed so that a further write would be noticed. Clearing empties the table but
    // does not mark it as changed, so the save below has nothing to do.
    std::filesystem::remove(roots.save / "hiscore.dat");
    Highscore_Clear();
    Highscore_Save();
    EXPECT_FALSE(std::filesystem::exists(roots.save / "hiscore.dat"));
}

TEST_F(Table, DamagedFilesLeaveWhatTheyCannotFill)
{
    // The scores rise from 1 to 10, against the order of the ranks. Decoding keeps the order of
    // the file and does not sort, so "a" with 1 stays first.
    const Bytes good = FileOf(
        {{"a", 1}, {"bb", 2}, {"", 3}, {"dddd", 4}, {"e", 5}, {"f", 6}, {"g", 7}, {"h", 8}, {"i", 9}, {"j", 10}});
    Bytes foreign = good;
    foreign[0] = 'X';
    Bytes longer = good;
    // The file has 124 bytes and now claims 125. Both fit in the lowest length byte, so changing
    // that one is enough.
    longer[4] = uint8_t(good.size() + 1);
    // Corrects the stated length after an edit, so that a case fails for its own damage and not
    // for a wrong length.
    const auto withLength = [](Bytes bytes) {
        for (int i = 0; i < 4; ++i) bytes[size_t(4 + i)] = uint8_t(bytes.size() >> (8 * i));
        return bytes;
    };
    Bytes cut = good;
    cut.resize(8 + 12 + 12 + 4); // "a", "bb", then the length of the third record alone
    cut = withLength(cut);
    Bytes hugeName = FileOf({{"a", 1}});
    // The record is otherwise well formed: 257 name bytes padded to 260, then a score. Only the
    // length of the name can make the decoder stop there.
    PutU32(hugeName, 257);
    hugeName.insert(hugeName.end(), 260, 'x');
    PutU32(hugeName, 2);
    hugeName = withLength(hugeName);
    const struct {
        const char* name;
        Bytes bytes;
        // Null means that nothing is taken from the file and the table stays fresh.
        const char* ranks;
    } cases[] = {
        {"whole", good, "a:1 bb:2 :3 dddd:4 e:5 f:6 g:7 h:8 i:9 j:10 "},
        {"foreign", foreign, nullptr},
        {"claims more than it holds", longer, nullptr},
        {"cut in a record", cut,
         "a:1 bb:2 <nobody>:0 <nobody>:0 <nobody>:0 <nobody>:0 <nobody>:0 <nobody>:0 "
         "<nobody>:0 <nobody>:0 "},
        {"a name over 256 bytes", hugeName,
         "a:1 <nobody>:0 <nobody>:0 <nobody>:0 <nobody>:0 <nobody>:0 <nobody>:0 "
         "<nobody>:0 <nobody>:0 <nobody>:0 "},
        {"empty", Bytes{}, nullptr},
        {"header only", Bytes{'H', 'I', 'S', 'C', 8, 0, 0, 0}, nullptr},
    };
    Highscore_Init();
    const std::string fresh = Ranks();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed before each case, because places that a file does not fill keep what they held
        // before.
        Highscore_Init();
        // In the empty case the pointer may be null, with a size of 0.
        Highscore_Decode(c.bytes.data(), int64_t(c.bytes.size()));
        EXPECT_EQ(Ranks(), c.ranks ? c.ranks : fresh);
    }
    FileRoots roots;
    FileRoots::Put(roots.save / "hiscore.dat", std::string(cut.begin(), cut.end()));
    Highscore_Init();
    // Adding a score marks the table as changed, so the check after loading shows that the load
    // clears the mark.
    Highscore_Add("x", 1);
    Highscore_Load();
    EXPECT_FALSE(Highscore_Changed());
    // The load replaces the table and does not merge into it: "x" held first place before, and now
    // "a" does with the same score.
    EXPECT_STREQ(Highscore_GetName(1), "a");
}

} // namespace

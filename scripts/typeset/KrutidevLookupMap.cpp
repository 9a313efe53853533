// The Krutidev lookup map (__typeset_get_krutidev_lookup_map): from a run of one to four Unicode
// code points to the Krutidev character codes that draw it, in drawing order. A key packs the run
// 16 bits a code point, the first in the lowest bits, so that the Devanagari stage tests a run of
// any length with one lookup of a 64-bit integer and builds no string. The map is made empty by
// its getter's first call and filled once at start-up; it lives until the program ends.

#include "typeset/KrutidevInternal.h"

using namespace twl;
using namespace typeset;

namespace {

// One pair of the table: the Unicode run and its Krutidev codes, each list ended by its first 0
// (no code point of the table is 0).
struct KrutidevPair {
    // Unused places are 0, so a shorter run ends at its first 0, but a run of four, such as pair
    // 40 (0x0924, 0x094D, 0x0924, 0x094D), fills the array and has no 0 behind it. Every loop over
    // a run must therefore test the index against 4 before it reads the element.
    uint16_t run[4];
    // Lists of three, such as pair 77's, have no closing 0 either, so readers stop at 3 as well.
    // The table can't be read backwards: pairs 12 and 13 both give 0x0026. Nor may a result be
    // looked up again as if it were text, since a code can equal another pair's run: pair 55 gives
    // 0x003D, which is the run of pair 9.
    uint16_t codes[3];
};

// The pairs in the order the map is filled; no run is named twice, so the order decides nothing
// but the map's iteration order.
constexpr KrutidevPair kKrutidevPairs[] = {
    {{0x2018}, {0x005E}},                                 // 1
    {{0x2019}, {0x002A}},                                 // 2
    {{0x201C}, {0x00DE}},                                 // 3
    {{0x201D}, {0x00DF}},                                 // 4
    {{0x0028}, {0x00BC}},                                 // 5
    {{0x0029}, {0x00BD}},                                 // 6
    {{0x007B}, {0x00BF}},                                 // 7
    {{0x007D}, {0x00C0}},                                 // 8
    {{0x003D}, {0x00BE}},                                 // 9
    {{0x0964}, {0x0041}},                                 // 10
    {{0x003F}, {0x005C}},                                 // 11
    {{0x002D}, {0x0026}},                                 // 12
    {{0x00B5}, {0x0026}},                                 // 13
    {{0x0970}, {0x0152}},                                 // 14
    {{0x002C}, {0x005D}},                                 // 15
    {{0x002E}, {0x002D}},                                 // 16
    {{0x0966}, {0x00E5}},                                 // 17
    {{0x0967}, {0x0192}},                                 // 18
    {{0x0968}, {0x201E}},                                 // 19
    {{0x0969}, {0x2026}},                                 // 20
    {{0x096A}, {0x2020}},                                 // 21
    {{0x096B}, {0x2021}},                                 // 22
    {{0x096C}, {0x02C6}},                                 // 23
    {{0x096D}, {0x2030}},                                 // 24
    {{0x096E}, {0x0160}},                                 // 25
    {{0x096F}, {0x2039}},                                 // 26
    {{0x0078}, {0x00DB}},                                 // 27
    {{0x092B, 0x093C, 0x094D}, {0x00B6}},                 // 28
    {{0x0915, 0x093C}, {0x0064}},                         // 29
    {{0x0916, 0x093C}, {0x005B, 0x006B}},                 // 30
    {{0x0917, 0x093C}, {0x0078}},                         // 31
    {{0x091C, 0x093C, 0x094D}, {0x0054}},                 // 32
    {{0x091C, 0x093C}, {0x0074}},                         // 33
    {{0x0921, 0x093C}, {0x004D, 0x002B}},                 // 34
    {{0x0922, 0x093C}, {0x003C, 0x002B}},                 // 35
    {{0x092B, 0x093C}, {0x0051}},                         // 36
    {{0x092F, 0x093C}, {0x003B}},                         // 37
    {{0x0931}, {0x006A}},                                 // 38
    {{0x0929}, {0x0075}},                                 // 39
    {{0x0924, 0x094D, 0x0924, 0x094D}, {0x00D9}},         // 40
    {{0x0924, 0x094D, 0x0924}, {0x00D9, 0x006B}},         // 41
    {{0x0915, 0x094D, 0x0924}, {0x0044, 0x0072}},         // 42
    {{0x0926, 0x0943}, {0x2013}},                         // 43
    {{0x0915, 0x0943}, {0x2014}},                         // 44
    {{0x0939, 0x094D, 0x0928}, {0x00E0}},                 // 45
    {{0x0939, 0x094D, 0x092F}, {0x00E1}},                 // 46
    {{0x0939, 0x0943}, {0x00E2}},                         // 47
    {{0x0939, 0x094D, 0x092E}, {0x00E3}},                 // 48
    {{0x0939, 0x094D, 0x0930}, {0x00BA, 0x007A}},         // 49
    {{0x0939, 0x094D}, {0x00BA}},                         // 50
    {{0x0926, 0x094D, 0x0926}, {0x00ED}},                 // 51
    {{0x0915, 0x094D, 0x0937, 0x094D}, {0x007B}},         // 52
    {{0x0915, 0x094D, 0x0937}, {0x007B, 0x006B}},         // 53
    {{0x0924, 0x094D, 0x0930, 0x094D}, {0x00AB}},         // 54
    {{0x0924, 0x094D, 0x0930}, {0x003D}},                 // 55
    {{0x091C, 0x094D, 0x091E}, {0x004B}},                 // 56
    {{0x091B, 0x094D, 0x092F}, {0x004E, 0x00EE}},         // 57
    {{0x091F, 0x094D, 0x092F}, {0x0056, 0x00EE}},         // 58
    {{0x0920, 0x094D, 0x092F}, {0x0042, 0x00EE}},         // 59
    {{0x0921, 0x094D, 0x092F}, {0x004D, 0x00EE}},         // 60
    {{0x0922, 0x094D, 0x092F}, {0x003C, 0x00EE}},         // 61
    {{0x0926, 0x094D, 0x092F}, {0x007C}},                 // 62
    {{0x0926, 0x094D, 0x0935}, {0x007D}},                 // 63
    {{0x0936, 0x094D, 0x0930}, {0x004A}},                 // 64
    {{0x091F, 0x094D, 0x0930}, {0x0056, 0x00AA}},         // 65
    {{0x0921, 0x094D, 0x0930}, {0x004D, 0x00AA}},         // 66
    {{0x0922, 0x094D, 0x0930}, {0x003C, 0x00AA, 0x00AA}}, // 67
    {{0x091B, 0x094D, 0x0930}, {0x004E, 0x00AA}},         // 68
    {{0x0915, 0x094D, 0x0930}, {0x00D8}},                 // 69
    {{0x092B, 0x094D, 0x0930}, {0x00DD}},                 // 70
    {{0x0926, 0x094D, 0x0930}, {0x00E6}},                 // 71
    {{0x092A, 0x094D, 0x0930}, {0x00E7}},                 // 72
    {{0x0917, 0x094D, 0x0930}, {0x0078, 0x007A}},         // 73
    {{0x0930, 0x0941}, {0x0023}},                         // 74
    {{0x0930, 0x0942}, {0x003A}},                         // 75
    {{0x094D, 0x0930}, {0x007A}},                         // 76
    {{0x0913}, {0x0076, 0x006B, 0x0073}},                 // 77
    {{0x0914}, {0x0076, 0x006B, 0x0053}},                 // 78
    {{0x0906}, {0x0076, 0x006B}},                         // 79
    {{0x0905}, {0x0076}},                                 // 80
    {{0x0908}, {0x0062, 0x005A}},                         // 81
    {{0x0907}, {0x0062}},                                 // 82
    {{0x0909}, {0x006D}},                                 // 83
    {{0x090A}, {0x00C5}},                                 // 84
    {{0x0910}, {0x002C, 0x0073}},                         // 85
    {{0x090F}, {0x002C}},                                 // 86
    {{0x090B}, {0x005F}},                                 // 87
    {{0x0915, 0x094D}, {0x0044}},                         // 88
    {{0x0915}, {0x0064}},                                 // 89
    {{0x0915, 0x094D, 0x0915}, {0x00F4}},                 // 90
    {{0x0916, 0x094D}, {0x005B}},                         // 91
    {{0x0916}, {0x005B, 0x006B}},                         // 92
    {{0x0917, 0x094D}, {0x0058}},                         // 93
    {{0x0917}, {0x0078}},                                 // 94
    {{0x0918, 0x094D}, {0x003F}},                         // 95
    {{0x0918}, {0x003F, 0x006B}},                         // 96
    {{0x0919}, {0x00B3}},                                 // 97
    {{0x091A, 0x0948}, {0x0070, 0x006B, 0x0053}},         // 98
    {{0x091A, 0x094D}, {0x0050}},                         // 99
    {{0x091A}, {0x0070}},                                 // 100
    {{0x091B}, {0x004E}},                                 // 101
    {{0x091C, 0x094D}, {0x0054}},                         // 102
    {{0x091C}, {0x0074}},                                 // 103
    {{0x091D, 0x094D}, {0x00F7}},                         // 104
    {{0x091D}, {0x003E}},                                 // 105
    {{0x091E}, {0x00A5}},                                 // 106
    {{0x091F, 0x094D, 0x091F}, {0x00EA}},                 // 107
    {{0x091F, 0x094D, 0x0920}, {0x00EB}},                 // 108
    {{0x091F}, {0x0056}},                                 // 109
    {{0x0920}, {0x0042}},                                 // 110
    {{0x0921, 0x094D, 0x0921}, {0x00EC}},                 // 111
    {{0x0921, 0x094D, 0x0922}, {0x00EF}},                 // 112
    {{0x0921}, {0x004D}},                                 // 113
    {{0x0922}, {0x003C}},                                 // 114
    {{0x0923, 0x094D}, {0x002E}},                         // 115
    {{0x0923}, {0x002E, 0x006B}},                         // 116
    {{0x0924, 0x094D}, {0x0052}},                         // 117
    {{0x0924}, {0x0072}},                                 // 118
    {{0x0925, 0x094D}, {0x0046}},                         // 119
    {{0x0925}, {0x0046, 0x006B}},                         // 120
    {{0x0926, 0x094D, 0x0927}, {0x0029}},                 // 121
    {{0x0926}, {0x006E}},                                 // 122
    {{0x0927, 0x094D}, {0x002F}},                         // 123
    {{0x0927}, {0x002F, 0x006B}},                         // 124
    {{0x0928, 0x094D}, {0x0055}},                         // 125
    {{0x0928}, {0x0075}},                                 // 126
    {{0x092A, 0x094D}, {0x0049}},                         // 127
    {{0x092A}, {0x0069}},                                 // 128
    {{0x092B, 0x094D}, {0x00B6}},                         // 129
    {{0x092B}, {0x0051}},                                 // 130
    {{0x092C, 0x094D}, {0x0043}},                         // 131
    {{0x092C}, {0x0063}},                                 // 132
    {{0x092D, 0x094D}, {0x0048}},                         // 133
    {{0x092D}, {0x0048, 0x006B}},                         // 134
    {{0x092E, 0x094D}, {0x0045}},                         // 135
    {{0x092E}, {0x0065}},                                 // 136
    {{0x092F, 0x094D}, {0x00B8}},                         // 137
    {{0x092F}, {0x003B}},                                 // 138
    {{0x0930}, {0x006A}},                                 // 139
    {{0x0932, 0x094D}, {0x0059}},                         // 140
    {{0x0932}, {0x0079}},                                 // 141
    {{0x0933}, {0x0047}},                                 // 142
    {{0x0935, 0x094D}, {0x004F}},                         // 143
    {{0x0935}, {0x006F}},                                 // 144
    {{0x0936, 0x094D}, {0x0027}},                         // 145
    {{0x0936}, {0x0027, 0x006B}},                         // 146
    {{0x0937, 0x094D}, {0x0022}},                         // 147
    {{0x0937}, {0x0022, 0x006B}},                         // 148
    {{0x0938, 0x094D}, {0x004C}},                         // 149
    {{0x0938}, {0x006C}},                                 // 150
    {{0x0939}, {0x0067}},                                 // 151
    {{0x0911}, {0x0076, 0x201A}},                         // 152
    {{0x0949}, {0x201A}},                                 // 153
    {{0x094B}, {0x006B, 0x0073}},                         // 154
    {{0x094C}, {0x006B, 0x0053}},                         // 155
    {{0x093E}, {0x006B}},                                 // 156
    {{0x0940}, {0x0068}},                                 // 157
    {{0x0941}, {0x0071}},                                 // 158
    {{0x0942}, {0x0077}},                                 // 159
    {{0x0943}, {0x0060}},                                 // 160
    {{0x0947}, {0x0073}},                                 // 161
    {{0x0948}, {0x0053}},                                 // 162
    {{0x0902}, {0x0061}},                                 // 163
    {{0x0901}, {0x00A1}},                                 // 164
    {{0x0903}, {0x0025}},                                 // 165
    {{0x0945}, {0x0057}},                                 // 166
    {{0x093D}, {0x00B7}},                                 // 167
    {{0x094D}, {0x007E}},                                 // 168
};
// The array takes its size from its initialiser, so a pair added or dropped by accident stops the
// build here, and a deliberate change must change this number too. The check counts pairs only: a
// run named twice would pass it, and the later pair would replace the earlier one in the map.
static_assert(std::size(kKrutidevPairs) == 168);

// For each run length and place in the run, the code points the table holds there.
struct KeyPlaces {
    // A bit a code point: 65,536 bits in 1,024 words.
    uint64_t codes[4][4][1024] = {};
    // Sets one bit for each place of each run and relies on the zeros given to codes above. The
    // object takes 4 * 4 * 1024 words of 8 bytes, 128 KB, which is too much to build on the stack
    // or for each call.
    KeyPlaces()
    {
        // Runs are sorted by length first because a place means something different in each
        // length. Only pairs 40, 52 and 54 have four code points, so for that length the first
        // place accepts just 0x0924 and 0x0915, however many shorter runs begin with other
        // letters.
        for (const KrutidevPair& pair : kKrutidevPairs) {
            // Ends between 1 and 4, as no pair has an empty run; length - 1 below is thus a valid
            // index.
            int length = 0;
            while (length < 4 && pair.run[length] != 0) ++length;
            // The upper ten bits of the code point choose the word and the lower six the bit in
            // it. For pair 88 (0x0915, 0x094D) the length is 2: 0x0915 sets bit 21 of word 36 in
            // codes[1][0], and 0x094D sets bit 13 of word 37 in codes[1][1]. The 1 must be 64 bits
            // wide before the shift, which can be as large as 63.
            for (int place = 0; place < length; ++place)
                codes[length - 1][place][pair.run[place] >> 6] |= uint64_t(1) << (pair.run[place] & 63);
        }
    }
};

} // namespace

// Takes the key apart again, place by place, and tests each code point against the bits KeyPlaces
// set for that length. A false answer is final, so the map lookup can be skipped; a true one still
// needs the lookup. The count must be 1 to 4, because it is used as an index without a check, and
// it must be the number of code points packed into the key.
bool typeset::Krutidev_MayBeKey(uint64_t key, int count)
{
    // Built once, on the first call, from the constant table and not from the map, so the answers
    // do not depend on whether the map has been filled yet.
    static const KeyPlaces places;
    // Only the lowest count places are looked at. Anything packed above them is ignored, so a
    // longer key passed with too small a count is judged by its first code points alone.
    for (int place = 0; place < count; ++place) {
        // With the key 0x094D0915, place 0 gives 0x0915 and place 1 gives 0x094D. The mask also
        // keeps the word index below at 1023 or less, inside the array.
        const uint64_t code = (key >> (16 * place)) & 0xFFFF;
        // The shifts bind tighter than the &, so this moves the wanted bit down to bit 0 and tests
        // it alone. A 0 in a tested place is refused, since the constructor stops at a run's first
        // 0 and never sets a bit for it; a run shorter than count therefore fails here.
        if (!(places.codes[count - 1][place][code >> 6] >> (code & 63) & 1)) return false;
    }
    // The places may have passed thanks to different pairs. The run 0x0915, 0x0942 gets here
    // because pair 29 starts with 0x0915 and pair 75 ends with 0x0942, yet the table has no such
    // run.
    return true;
}

// 1 function __typeset_get_krutidev_lookup_map() {
// 2     static _map = ds_map_create();
// 3     return _map;
// 4 }
TWL_SCRIPT(__typeset_get_krutidev_lookup_map)
{
    // The same map comes back on every call, filled or not: a caller that runs before the
    // initialise script gets it empty.
    return MapSingleton(frame, self, other);
}

//  1 function __typeset_krutidev_lookup_map_initialize() {
//  2     var _map = __typeset_get_krutidev_lookup_map();
//  3     var _i = 0;
//  4     repeat(array_length(__TYPESET_KRUTIDEV_UNICODE)) {
//  5         var _run = __TYPESET_KRUTIDEV_UNICODE[_i];
//  6         var _key = 0;
//  7         var _k = array_length(_run) - 1;
//  8         repeat(array_length(_run)) { _key = (_key << 16) | _run[_k]; --_k; }
//  9         var _codes = __TYPESET_KRUTIDEV_CODES[_i];
// 10         var _value = [];
// 11         var _j = 0;
// 12         repeat(array_length(_codes)) { array_push(_value, _codes[_j]); ++_j; }
// 13         ds_map_set(_map, _key, _value);
// 14         ++_i;
// 15     }
// 16 }
TWL_SCRIPT(__typeset_krutidev_lookup_map_initialize)
{
    // The numbers passed to frame.Line are those of the script listing above, so they must change
    // with it. One call can stand for several script lines, as 6 does for the reading of the run
    // and its length.
    frame.Line(2);
    const Value map = Call(twl_Script___typeset_get_krutidev_lookup_map, self, other);
    // Running this script again would leave the same 168 keys, each with a newly made array in
    // place of its old one.
    for (const KrutidevPair& pair : kKrutidevPairs) {
        frame.Line(6);
        int runLength = 0;
        while (runLength < 4 && pair.run[runLength] != 0) ++runLength;
        frame.Line(8);
        // Pair 53 (0x0915, 0x094D, 0x0937) becomes 0x0937094D0915. As no code point is 0, runs of
        // different lengths can't share a key. The key has to stay a 64-bit integer: pair 52's,
        // 0x094D0937094D0915, is beyond what a double holds exactly, and rounding would turn its
        // lowest 16 bits from 0x0915 into 0x0900.
        const Value key = Int64(Krutidev_PackRun(pair.run, runLength));
        frame.Line(10);
        // Made anew for each pair, since the pushes below change the array in place: one array
        // shared by the loop would collect the codes of all pairs under every key. It starts with
        // length 0 because a push appends, and any initial elements would stand before the codes.
        const Value value = Call(f_array_create, self, other, Real(0));
        frame.Line(12);
        // The closing 0 is not pushed, so the array's length is the number of codes to draw. Pair
        // 77 becomes 118, 107, 115, and pair 80 the single 118. The order of the pushes is the
        // drawing order.
        for (int j = 0; j < 3 && pair.codes[j] != 0; ++j) Call(f_array_push, self, other, value, Real(pair.codes[j]));
        frame.Line(13);
        // Stored only once the array is complete, under the key form that Krutidev_PackRun gives;
        // a lookup has to build its key the same way to find it.
        Call(f_ds_map_set, self, other, map, key, value);
    }
    return Undefined();
}

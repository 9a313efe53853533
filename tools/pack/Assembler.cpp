/*
 * Turns a text listing into the byte code of its entries. Assembler_Assemble feeds the lines in
 * order to Assembler, where Words cuts each into words and Line handles directives and labels
 * itself or passes the rest to Instruction, which appends to the current entry. A branch may name
 * a label further down, so it is written without its distance and kept as a fixup until Resolve
 * runs, at the next .code or at Finish. Names of variables and functions and the texts of strings
 * are not turned into ids here; they are listed beside the code with their positions.
 */
#include "Assembler.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

#include "vm/VMInstruction.h"

namespace {

// A name as scripts, built-ins and extension functions have them ('@' for the runtime's own, such
// as @@This@@), which no number or label spelling is.
bool IsFunctionName(const std::string& text)
{
    // The cast matters: isalpha and isalnum are undefined for a negative char, which a byte above
    // 127 can be.
    if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_' || text[0] == '@'))
        return false;
    for (const char c : text)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '@')) return false;
    return true;
}

// The data type letters of the listing, by type number.
int TypeOf(const std::string& letter)
{
    // Every number here fits the four bits Word gives a type.
    static const std::map<std::string, int> kLetters = {
        {"d", 0}, {"f", 1}, {"i", 2}, {"l", 3}, {"b", 4}, {"v", 5}, {"s", 6}, {"ds", 7}, {"~", 8}, {"u", 9}, {"e", 15},
    };
    const auto found = kLetters.find(letter);
    // -1 is no type number, so Instruction can refuse an unknown letter by testing for a negative
    // result.
    return found != kLetters.end() ? found->second : -1;
}

// Packs one instruction word: opcode in bits 24 to 31, second type in 20 to 23, first type in 16
// to 19, immediate in the low 16. The first type is the lower one, so pop.v.i self.x (types 5 and
// 2, target -1) gives 0x4525FFFF.
constexpr uint32_t Word(uint8_t opcode, uint32_t first = 0, uint32_t second = 0, int32_t immediate = 0)
{
    // Masking the immediate keeps a negative one from spilling its sign bits into the types and
    // the opcode.
    return uint32_t(opcode) << 24 | (second & 0xF) << 20 | (first & 0xF) << 16 | (uint32_t(immediate) & 0xFFFF);
}

// These all take two data types and an optional mode, so Instruction encodes them in one place; an
// operator of the same form needs only a new row.
const std::map<std::string, uint8_t> kOperators = {
    {"conv", 0x07}, {"mul", 0x08}, {"div", 0x09}, {"rem", 0x0A}, {"mod", 0x0B}, {"add", 0x0C}, {"sub", 0x0D},
    {"and", 0x0E},  {"or", 0x0F},  {"xor", 0x10}, {"neg", 0x11}, {"not", 0x12}, {"shl", 0x13}, {"shr", 0x14},
};
// These take a label and leave the low 23 bits of the word for Resolve to fill with the distance.
const std::map<std::string, uint8_t> kBranches = {
    {"b", 0xB6}, {"bt", 0xB7}, {"bf", 0xB8}, {"pushenv", 0xBA}, {"popenv", 0xBB},
};
// The numbers go into four bits of the immediate, so 15 is the largest that fits.
const std::map<std::string, int> kComparisons = {
    {"lt", 1},  {"le", 2},   {"eq", 3},  {"ne", 4},   {"ge", 5},   {"gt", 6},   {"vlt", 7},  {"vgt", 8},
    {"vle", 9}, {"vge", 10}, {"in", 11}, {"veq", 12}, {"vne", 13}, {"seq", 14}, {"sne", 15},
};
// These share the opcode VM_BYTE_BREAK and differ only in the immediate, which holds the
// sub-opcode.
const std::map<std::string, uint32_t> kBreakCodes = {
    {"isnullish", VM_BREAK_ISNULLISH},   {"restorearef", VM_BREAK_RESTOREAREF},
    {"savearef", VM_BREAK_SAVEAREF},     {"setstatic", VM_BREAK_SETSTATIC},
    {"isstaticok", VM_BREAK_ISSTATICOK}, {"setowner", VM_BREAK_SETOWNER},
    {"pushac", VM_BREAK_PUSHAC},         {"popaf", VM_BREAK_POPAF},
    {"pushaf", VM_BREAK_PUSHAF},         {"chkindex", VM_BREAK_CHKINDEX},
};
// The named targets are all negative; any other target is written as a number.
const std::map<std::string, int32_t> kTargets = {
    {"self", -1},      {"other", -2},       {"all", -3},      {"noone", -4},    {"global", -5}, {"builtin", -6},
    {"local", -7},     {"localorself", -8}, {"stacktop", -9}, {"element", -10}, {"scope", -11}, {"enclosing", -12},
    {"argscope", -13}, {"none", -14},       {"arg", -15},     {"static", -16},
};

// An entry's source text holds every line up to its last .line, so a line number bounds its size.
constexpr int64_t kLargestLine = 1'000'000;

// Takes the whole text or nothing: trailing characters, overflow and values outside low to high,
// both included, give false and leave *out alone.
bool ParseInteger(const std::string& text, int64_t low, int64_t high, int64_t* out)
{
    if (text.empty()) return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old value would make
    // a good number fail.
    errno = 0;
    char* end = nullptr;
    // Base 0 takes the C spellings: 0x10 is 16, and a leading zero means octal, so 010 is 8.
    const long long value = std::strtoll(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || value < low || value > high) return false;
    *out = value;
    return true;
}

// The words of a line: blanks separate them, a double-quoted text with its escapes is one word
// (kept with its quotes, unescaped), and ';' outside a text starts the comment. False for a text
// without its closing quote or with an unknown escape.
bool Words(const std::string& line, std::vector<std::string>* words, std::string* problem)
{
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ';') break;
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        std::string word;
        // A quote opens a text only at the start of a word; inside a plain word it is an ordinary
        // character.
        if (c == '"') {
            word.push_back('"');
            for (++i;; ++i) {
                // The end is tested here rather than in the loop's head, so that running out of
                // line is an error and not the end of the text.
                if (i >= line.size()) {
                    *problem = "a text without its closing quote";
                    return false;
                }
                if (line[i] == '"') break;
                if (line[i] != '\\') {
                    word.push_back(line[i]);
                    continue;
                }
                if (++i >= line.size()) continue; // reported as unclosed above
                switch (line[i]) {
                case '"':
                    word.push_back('"');
                    break;
                case '\\':
                    word.push_back('\\');
                    break;
                case 'n':
                    word.push_back('\n');
                    break;
                case 't':
                    word.push_back('\t');
                    break;
                default:
                    *problem = std::string("the unknown escape \\") + line[i];
                    return false;
                }
            }
            ++i;
            // The quotes stay on so that callers can tell a text from a bare word, and so that an
            // empty text is still a word of two characters.
            word.push_back('"');
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != ';')
                word.push_back(line[i++]);
        }
        words->push_back(std::move(word));
    }
    return true;
}

std::vector<std::string> SplitDots(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t dot = text.find('.', start);
        // With no further dot, the count wraps to a value past the end and substr takes the rest.
        // The result therefore has at least one part, even for an empty text, and two dots in a
        // row give an empty part.
        parts.push_back(text.substr(start, dot - start));
        if (dot == std::string::npos) return parts;
        start = dot + 1;
    }
}

// Holds the state of one listing. Labels and fixups belong to the entry being filled, the last in
// m_entries, and are dropped when it ends. The first failure ends the work: each method passes
// false up to the caller.
class Assembler {
public:
    // The error string is the caller's and has to outlive this object; the location is copied.
    Assembler(const std::string& where, std::string* error) : m_where(where), m_error(error) {}

    // Lines must come in order, since each adds to the entry opened by the last .code. Blank and
    // comment lines do nothing but still need their number counted by the caller.
    bool Line(const std::string& raw, int number)
    {
        // Set before anything can fail, because Fail puts it into the message.
        m_line = number;
        std::vector<std::string> words;
        std::string problem;
        if (!Words(raw, &words, &problem)) return Fail(problem);
        if (words.empty()) return true;
        if (words[0] == ".code") return Code(words);
        // From here on Current() is used, which needs an entry to exist; .code is the one
        // directive handled before this test.
        if (m_entries.empty()) return Fail("an instruction before the first .code");
        if (words[0] == ".line") {
            int64_t line = 0;
            const bool quoted = words.size() == 3 && words[2].size() >= 2 && words[2].front() == '"';
            if ((words.size() != 2 && !quoted) || !ParseInteger(words[1], 1, kLargestLine, &line))
                return Fail(".line takes one line number and the line's quoted text");
            std::string text = quoted ? words[2].substr(1, words[2].size() - 2) : std::string();
            // The escape \n can put a line break into the text, so it is looked for after
            // unescaping. The zero byte needs its own search, as the character set given to
            // find_first_of ends at its first zero.
            if (text.find_first_of("\n\r") != std::string::npos || text.find('\0') != std::string::npos)
                return Fail(".line's text is one line");
            // The position is the code size so far, so a .line applies from the instruction that
            // follows it.
            Current().lines.push_back({uint32_t(Current().code.size()), int32_t(line), std::move(text)});
            return true;
        }
        // A label has to stand alone on its line, and a lone colon is not one.
        if (words.size() == 1 && words[0].size() > 1 && words[0].back() == ':') {
            const std::string label = words[0].substr(0, words[0].size() - 1);
            // A label takes the position of the next instruction; after the last one that is the
            // size of the code. emplace leaves an existing label in place and reports false, which
            // is how a duplicate shows.
            if (!m_labels.emplace(label, uint32_t(Current().code.size())).second)
                return Fail("the label " + label + " is defined twice");
            return true;
        }
        return Instruction(words);
    }

    // Call once after the last line: no further .code comes to resolve the last entry. A listing
    // without entries passes.
    bool Finish() { return Resolve(); }

    // Ready to be read only after Finish has returned true; until then branches may still lack
    // their distances.
    std::vector<AssembledEntry> m_entries;

private:
    // Needs at least one entry. The reference does not survive a .code, since adding an entry can
    // move the others.
    AssembledEntry& Current() { return m_entries.back(); }
    uint32_t Here() { return uint32_t(Current().code.size()); }

    bool Fail(const std::string& problem)
    {
        *m_error = m_where + ":" + std::to_string(m_line) + ": " + problem;
        return false;
    }

    // Closes the entry before and opens the next one, which is added only once all its fields have
    // been read.
    bool Code(const std::vector<std::string>& words)
    {
        // Has to come before the new entry is added, because Resolve patches the code of
        // Current().
        if (!Resolve()) return false;
        if (words.size() < 2) return Fail(".code needs the entry's name");
        AssembledEntry entry;
        entry.name = words[1];
        for (const AssembledEntry& other : m_entries)
            if (other.name == entry.name) return Fail("the entry " + entry.name + " is defined twice");
        uint32_t flags = 0;
        for (size_t i = 2; i < words.size(); ++i) {
            const size_t equals = words[i].find('=');
            const std::string key = words[i].substr(0, equals);
            int64_t value = 0;
            // The limits follow the packing below: flags has three bits and args thirteen, sharing
            // one 16-bit field.
            const int64_t high = key == "flags" ? 7 : key == "args" ? 0x1FFF : 0xFFFF;
            // The test for a missing '=' comes first, as equals + 1 would otherwise wrap to 0 and
            // parse the whole word.
            if (equals == std::string::npos || !ParseInteger(words[i].substr(equals + 1), 0, high, &value))
                return Fail("\"" + words[i] + "\" is not locals=N, args=N or flags=N in range");
            if (key == "locals")
                entry.locals = uint16_t(value);
            else if (key == "args")
                entry.arguments = uint16_t(value);
            else if (key == "flags")
                flags = uint32_t(value);
            else
                return Fail("unknown .code field \"" + key + "\"");
        }
        // Flags sit above the count: args=2 flags=4 gives 0x8002.
        entry.arguments = uint16_t(entry.arguments | flags << 13);
        m_entries.push_back(std::move(entry));
        return true;
    }

    // Appends the word low byte first, so 0x84020005 becomes 05 00 02 84. Code grows only through
    // here, which keeps every position a multiple of 4.
    void Emit(uint32_t word)
    {
        std::vector<uint8_t>& code = Current().code;
        for (int i = 0; i < 4; ++i) code.push_back(uint8_t(word >> (8 * i)));
    }
    void Emit64(uint64_t value)
    {
        // The low half goes first, so the eight bytes as a whole are also low byte first.
        Emit(uint32_t(value));
        Emit(uint32_t(value >> 32));
    }

    bool Number(const std::string& text, int64_t low, int64_t high, const std::string& what, int64_t* out)
    {
        if (ParseInteger(text, low, high, out)) return true;
        return Fail(what + " \"" + text + "\" is not a number from " + std::to_string(low) + " to " +
                    std::to_string(high));
    }

    // A target word: a name, a number, or +n.
    bool Target(const std::string& text, int32_t* target, bool* relative)
    {
        *relative = false;
        // Names are tried before numbers. A leading + marks a relative target and is cut off
        // before parsing, so +3 gives 3 with *relative set.
        if (const auto named = kTargets.find(text); named != kTargets.end()) {
            *target = named->second;
            return true;
        }
        std::string number = text;
        if (!number.empty() && number[0] == '+') {
            *relative = true;
            number = number.substr(1);
        }
        int64_t value = 0;
        // The range is that of the signed 16-bit immediate the target ends up in.
        if (!ParseInteger(number, INT16_MIN, INT16_MAX, &value)) return Fail("\"" + text + "\" is no instance target");
        *target = int32_t(value);
        return true;
    }

    // target.name[suffix]: the immediate and the operand word; the name bound through VARI unless
    // it is a raw #id.
    bool Variable(const std::string& text, int32_t* immediate, uint32_t* operand, std::string* name)
    {
        // Splits at the first dot, so later dots stay in the name.
        const size_t dot = text.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == text.size())
            return Fail("\"" + text + "\" is not target.name");
        std::string rest = text.substr(dot + 1);
        // Without a suffix the variable is marked as having no index; [] clears that mark, and
        // [chain-last] sets both marks.
        uint32_t bits = VM_VARREF_NO_INDEX;
        const size_t open = rest.find('[');
        if (open != std::string::npos) {
            const std::string suffix = rest.substr(open);
            rest = rest.substr(0, open);
            if (suffix == "[]")
                bits = 0;
            else if (suffix == "[chain]")
                bits = VM_VARREF_CHAINED;
            else if (suffix == "[chain-last]")
                bits = VM_VARREF_CHAINED | VM_VARREF_NO_INDEX;
            else
                return Fail("\"" + suffix + "\" is none of [], [chain] and [chain-last]");
        }
        const std::string targetText = text.substr(0, dot);
        int32_t target = 0;
        // popped.x and 0.x both give the immediate 0. Only VM_VARREF_IMMEDIATE_TARGET, left out
        // here, tells them apart.
        if (targetText == "popped") {
            target = 0;
        } else {
            bool relative = false;
            if (!Target(targetText, &target, &relative)) return false;
            bits |= VM_VARREF_IMMEDIATE_TARGET | (relative ? VM_VARREF_RELATIVE_TARGET : 0);
        }
        // Catches a suffix without a name, as in self.[], before rest[0] is read.
        if (rest.empty()) return Fail("\"" + text + "\" names no variable");
        // An empty name tells EmitVariable that there is nothing to bind, so a raw #id must leave
        // it empty.
        name->clear();
        if (rest[0] == '#') {
            int64_t id = 0;
            // The same constant is the mask and the largest id, so the id cannot reach the flag
            // bits it is joined with.
            if (!Number(rest.substr(1), 0, VM_VARREF_ID_BITS, "the variable id", &id)) return false;
            bits |= uint32_t(id);
        } else {
            *name = rest;
        }
        *immediate = target;
        *operand = bits;
        return true;
    }

    // The instruction word and its variable operand; a named variable's place is the word's.
    void EmitVariable(uint32_t word, uint32_t operand, const std::string& name)
    {
        // Recorded before Emit, so the position is that of the instruction word. Calls and strings
        // are recorded after it and so point at the operand.
        if (!name.empty()) Current().variables.push_back({name, Here()});
        Emit(word);
        Emit(operand);
    }

    // Encodes one line: the first word is the name with its data types after dots, the others are
    // operands. Each branch checks the counts before it reads types or words by index, so a new
    // instruction has to do the same.
    bool Instruction(const std::vector<std::string>& words)
    {
        std::vector<std::string> parts = SplitDots(words[0]);
        const std::string name = parts[0];
        // push.l.v, push.g.v and push.b.v: the second part names the instruction, not a type.
        const bool scopedPush = name == "push" && parts.size() == 3 &&
                                (parts[1] == "l" || parts[1] == "g" || parts[1] == "b");
        const std::string scope = scopedPush ? parts[1] : std::string();
        // With the scope removed, the remaining parts are all data types and the loop below can
        // read them alike.
        if (scopedPush) parts.erase(parts.begin() + 1);
        std::vector<int> types;
        for (size_t i = 1; i < parts.size(); ++i) {
            const int type = TypeOf(parts[i]);
            if (type < 0) return Fail("\"" + parts[i] + "\" is no data type");
            types.push_back(type);
        }
        const size_t operands = words.size() - 1;
        // Checks the number of types and operands together and reports through Fail, so callers
        // only return false.
        const auto want = [&](size_t typeCount, size_t low, size_t high) {
            if (types.size() == typeCount && operands >= low && operands <= high) return true;
            return Fail(words[0] + " takes " + std::to_string(typeCount) + " data type(s) and " + std::to_string(low) +
                        (high != low ? " or " + std::to_string(high) : std::string()) + " operand(s)");
        };
        int64_t number = 0;
        int32_t immediate = 0;
        uint32_t operand = 0;
        std::string variable;

        if (scopedPush) {
            if (types[0] != int(VM_TYPE_VARIABLE) || operands != 1)
                return Fail(words[0] + " takes .v and one variable");
            const uint8_t opcode = scope == "l" ? 0xC1 : scope == "g" ? 0xC2 : 0xC3;
            const std::string& text = words[1];
            // Variable insists on a target, so push.l.v i is read as local.i.
            std::string plain = text.find('.') == std::string::npos ? "local." + text : text;
            if (!Variable(plain, &immediate, &operand, &variable)) return false;
            EmitVariable(Word(opcode, VM_TYPE_VARIABLE, 0, immediate), operand, variable);
            return true;
        }
        if (name == "push") {
            if (!want(1, 1, 1)) return false;
            return Push(types[0], words[1]);
        }
        if (name == "pushv" || name == "popv") {
            if (!want(name == "pushv" ? 1 : 2, 1, 1)) return false;
            bool relative = false;
            if (!Target(words[1], &immediate, &relative)) return false;
            // The relative mark lives in a variable's operand word, and these instructions have
            // only the one word.
            if (relative) return Fail(name + " takes no relative target");
            Emit(Word(name == "pushv" ? 0x80 : 0x05, uint32_t(types[0]), types.size() > 1 ? uint32_t(types[1]) : 0,
                      immediate));
            return true;
        }
        if (name == "pop") {
            if (!want(2, 1, 1)) return false;
            // pop.e has no variable and no operand word; its number goes into the immediate.
            if (types[0] == int(VM_TYPE_EMPTY)) {
                // Both the signed and the unsigned spelling are accepted, since Word keeps 16
                // bits: -1 and 65535 encode alike.
                if (!Number(words[1], INT16_MIN, 0xFFFF, "the shuffle", &number)) return false;
                Emit(Word(0x45, VM_TYPE_EMPTY, uint32_t(types[1]), int32_t(number)));
                return true;
            }
            if (!Variable(words[1], &immediate, &operand, &variable)) return false;
            EmitVariable(Word(0x45, uint32_t(types[0]), uint32_t(types[1]), immediate), operand, variable);
            return true;
        }
        if (name == "popz" || name == "ret" || name == "exit") {
            if (!want(1, 0, 0)) return false;
            Emit(Word(name == "popz" ? 0x9E : name == "ret" ? 0x9C : 0x9D, uint32_t(types[0])));
            return true;
        }
        if (name == "dup") {
            if (!want(1, 1, 3)) return false;
            if (words[1] == "swap") {
                int64_t a = 0, b = 0;
                // Checked before words[3] is read, as the range of one to three operands above
                // does not ensure it.
                if (operands != 3) return Fail("dup swap takes the two counts");
                if (!Number(words[2], 0, 0x7FF, "the count", &a) || !Number(words[3], 0, 15, "the count", &b))
                    return false;
                // Bit 15 marks the swap form, with the first count in bits 0 to 10 and the second
                // in 11 to 14: dup.v swap 4 1 has the immediate 0x8804.
                Emit(Word(0x86, uint32_t(types[0]), 0, int32_t(0x8000 | a | b << 11)));
                return true;
            }
            if (operands != 1) return Fail("dup takes one count, or swap and two");
            if (!Number(words[1], 0, 0xFFFF, "dup's count", &number)) return false;
            Emit(Word(0x86, uint32_t(types[0]), 0, int32_t(number)));
            return true;
        }
        if (name == "call") {
            if (!want(1, 2, 2)) return false;
            if (types[0] != int(VM_TYPE_INT)) return Fail("call takes the function by name, as call.i");
            if (!Number(words[2], 0, 0x7FFF, "call's argument count", &number)) return false;
            Emit(Word(VM_BYTE_CALL_ID, VM_TYPE_INT, 0, int32_t(number)));
            // A raw #id is written as it stands. A name gets a zero operand and an entry in calls
            // with that operand's position, so the size is the same either way.
            if (words[1][0] == '#') {
                int64_t id = 0;
                if (!Number(words[1].substr(1), 0, INT32_MAX, "the function id", &id)) return false;
                Emit(uint32_t(id));
            } else {
                Current().calls.push_back({words[1], Here()});
                Emit(0);
            }
            return true;
        }
        if (name == "callv") {
            if (!want(1, 1, 1)) return false;
            if (!Number(words[1], 0, 0x7FFF, "callv's argument count", &number)) return false;
            Emit(Word(VM_BYTE_CALL_VALUE, uint32_t(types[0]), 0, int32_t(number)));
            return true;
        }
        // Has to come before the branches, which would refuse break for lacking its @. A label
        // called break is written @break and still reaches them.
        if (name == "popenv" && operands == 1 && words[1] == "break") {
            if (!want(0, 1, 1)) return false;
            Emit(Word(0xBB, 0, VM_TYPE_EMPTY));
            return true;
        }
        if (const auto branch = kBranches.find(name); branch != kBranches.end()) {
            if (!want(0, 1, 1)) return false;
            if (words[1].size() < 2 || words[1][0] != '@') return Fail(name + " takes a label, as @name");
            // Taken before Emit, so that the position is the branch's own; the source line is kept
            // for an error found only when the entry ends.
            m_fixups.push_back({Here(), words[1].substr(1), m_line});
            Emit(uint32_t(branch->second) << 24);
            return true;
        }
        if (const auto op = kOperators.find(name); op != kOperators.end()) {
            if (!want(2, 0, 1)) return false;
            if (operands == 1 && !Number(words[1], 0, 15, "the mode", &number)) return false;
            // The mode goes into bits 8 to 11 of the immediate and is 0 when left out.
            Emit(Word(op->second, uint32_t(types[0]), uint32_t(types[1]), int32_t(number << 8)));
            return true;
        }
        if (name == "set") {
            if (!want(2, 1, 1)) return false;
            if (const auto kind = kComparisons.find(words[1]); kind != kComparisons.end())
                number = kind->second;
            else if (!Number(words[1], 0, 15, "the comparison", &number))
                return false;
            // The comparison takes the bits where an operator has its mode: set.v.v eq has the
            // immediate 0x300.
            Emit(Word(0x15, uint32_t(types[0]), uint32_t(types[1]), int32_t(number << 8)));
            return true;
        }
        if (const auto code = kBreakCodes.find(name); code != kBreakCodes.end() || name == "break") {
            if (types.size() > 1) return Fail(name + " takes at most one data type");
            // A data type may be left out here, and the word then carries VM_TYPE_EMPTY.
            const uint32_t type = types.empty() ? VM_TYPE_EMPTY : uint32_t(types[0]);
            if (name == "break") {
                if (operands != 1 || !Number(words[1], 0, 0xFFFF, "the sub-opcode", &number))
                    return Fail("break takes its sub-opcode");
            } else {
                if (operands != 0) return Fail(name + " takes no operand");
                number = code->second;
            }
            Emit(Word(VM_BYTE_BREAK, type, 0, int32_t(number)));
            return true;
        }
        return Fail("unknown instruction \"" + words[0] + "\"");
    }

    // Encodes a push by data type: a constant in the immediate, or an instruction word followed by
    // one or two operand words. Forms whose value is filled in afterwards always take the full
    // operand, as positions must not shift once later code is written.
    bool Push(int type, const std::string& text)
    {
        int64_t integer = 0;
        switch (type) {
        case VM_TYPE_DOUBLE: {
            char* end = nullptr;
            const double value = std::strtod(text.c_str(), &end);
            if (text.empty() || *end != '\0') return Fail("\"" + text + "\" is not a number");
            uint64_t bits;
            // Copies the bit pattern; a conversion would change the value.
            std::memcpy(&bits, &value, 8);
            Emit(Word(0xC0, VM_TYPE_DOUBLE));
            Emit64(bits);
            return true;
        }
        case VM_TYPE_FLOAT: {
            char* end = nullptr;
            const float value = std::strtof(text.c_str(), &end);
            if (text.empty() || *end != '\0') return Fail("\"" + text + "\" is not a number");
            uint32_t bits;
            std::memcpy(&bits, &value, 4);
            Emit(Word(0xC0, VM_TYPE_FLOAT));
            Emit(bits);
            return true;
        }
        case VM_TYPE_INT:
        case VM_TYPE_BOOL:
            // Tested before IsFunctionName, which accepts a leading @ too. A second @ marks a
            // runtime name, so @done is a label and @@This@@ a function.
            if (type == VM_TYPE_INT && text.size() >= 2 && text[0] == '@' && text[1] != '@') {
                // A label's byte position in the entry's code (a try block's catch or finally).
                m_fixups.push_back({Here(), text.substr(1), m_line, true});
                Emit(Word(0xC0, VM_TYPE_INT));
                Emit(0);
                return true;
            }
            if (type == VM_TYPE_INT && IsFunctionName(text)) {
                // A function's id (a script's from 100000), bound through FUNC as a call's is: the
                // method built-in and callv take a script so.
                Emit(Word(0xC0, VM_TYPE_INT));
                Current().calls.push_back({text, Here()});
                Emit(0);
                return true;
            }
            if (!ParseInteger(text, INT32_MIN, INT32_MAX, &integer))
                return Fail("\"" + text + "\" is not a 32-bit integer");
            // A small integer fits the immediate and saves the operand word: 32767 takes 4 bytes,
            // 32768 takes 8. A bool always takes the long form.
            if (type == VM_TYPE_INT && integer >= INT16_MIN && integer <= INT16_MAX) {
                Emit(Word(0x84, VM_TYPE_INT, 0, int32_t(integer)));
            } else {
                Emit(Word(0xC0, uint32_t(type)));
                Emit(uint32_t(integer));
            }
            return true;
        case VM_TYPE_LONG:
            if (!ParseInteger(text, INT64_MIN, INT64_MAX, &integer))
                return Fail("\"" + text + "\" is not a 64-bit integer");
            Emit(Word(0xC0, VM_TYPE_LONG));
            Emit64(uint64_t(integer));
            return true;
        case VM_TYPE_EMPTY:
            if (!ParseInteger(text, INT16_MIN, INT16_MAX, &integer))
                return Fail("\"" + text + "\" is not a 16-bit integer");
            Emit(Word(0xC0, VM_TYPE_EMPTY, 0, int32_t(integer)));
            return true;
        case VM_TYPE_STRING:
            Emit(Word(0xC0, VM_TYPE_STRING));
            if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
                // The text goes in without its quotes, together with the position of the zero
                // operand that stands in for its entry.
                Current().strings.push_back({text.substr(1, text.size() - 2), Here()});
                Emit(0);
                return true;
            }
            if (text[0] == '#' && ParseInteger(text.substr(1), 0, INT32_MAX, &integer)) {
                Emit(uint32_t(integer));
                return true;
            }
            return Fail("push.s takes a \"text\" or #entry");
        case VM_TYPE_VARIABLE: {
            int32_t immediate = 0;
            uint32_t operand = 0;
            std::string variable;
            if (!Variable(text, &immediate, &operand, &variable)) return false;
            EmitVariable(Word(0xC0, VM_TYPE_VARIABLE, 0, immediate), operand, variable);
            return true;
        }
        default:
            return Fail("push of data type " + std::to_string(type) + " is not assembled");
        }
    }

    // Branches of the entry that ends here land on its labels.
    bool Resolve()
    {
        // The test for entries comes first, since the first .code calls this before there is a
        // current one.
        if (!m_entries.empty() && Current().code.empty())
            return Fail("the entry " + Current().name + " has no instructions");
        for (const Fixup& fixup : m_fixups) {
            const auto label = m_labels.find(fixup.label);
            if (label == m_labels.end()) {
                // Points the message at the line that used the label, not at the one where the
                // entry ended.
                m_line = fixup.line;
                return Fail("no label \"" + fixup.label + "\" in the entry " + Current().name);
            }
            std::vector<uint8_t>& code = Current().code;
            if (fixup.position) {
                // The operand follows the instruction word, hence the 4. It takes the label's byte
                // position as it is, not a distance.
                std::memcpy(&code[fixup.at + 4], &label->second, 4);
                continue;
            }
            // Distances count 4-byte words from the branch itself, not from the instruction after
            // it. A branch at 0 to a label at 8 gets 2; one at 12 back to 0 gets -3.
            const int64_t units = (int64_t(label->second) - int64_t(fixup.at)) / 4;
            uint32_t word = 0;
            std::memcpy(&word, &code[fixup.at], 4);
            // Keeps 23 bits, so a negative distance leaves the opcode alone: b with -3 becomes
            // 0xB67FFFFD. The bits have to be zero beforehand, because they are only joined in.
            word |= uint32_t(units) & 0x7FFFFF;
            std::memcpy(&code[fixup.at], &word, 4);
        }
        // Labels are local to an entry, so another entry can use the same names.
        m_fixups.clear();
        m_labels.clear();
        return true;
    }

    // A place in the current entry that waits for a label's position.
    struct Fixup {
        // The byte position of the instruction word, also when it is the operand after it that
        // gets patched.
        uint32_t at;
        std::string label;
        int line;
        bool position = false; // push.i @label: the label's position as the operand
    };

    std::string m_where;
    std::string* m_error;
    int m_line = 0;
    std::map<std::string, uint32_t> m_labels;
    std::vector<Fixup> m_fixups;
};

} // namespace

// Adds the listing's entries to those already in *entries. On failure *error holds the message and
// *entries is left as it was.
bool Assembler_Assemble(const std::string& text, const std::string& where, std::vector<AssembledEntry>* entries,
                        std::string* error)
{
    Assembler assembler(where, error);
    size_t start = 0;
    int number = 0;
    // With <= the last line is read even without a line break after it; an empty text counts as
    // one empty line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (!assembler.Line(text.substr(start, end - start), ++number)) return false;
        start = end + 1;
    }
    if (!assembler.Finish()) return false;
    // All names are compared before any entry is moved, so a clash cannot leave half a listing
    // behind. Duplicates within the listing were already refused by Code.
    for (const AssembledEntry& entry : assembler.m_entries) {
        for (const AssembledEntry& other : *entries)
            if (other.name == entry.name) {
                *error = where + ": the entry " + entry.name + " is defined in another listing too";
                return false;
            }
    }
    for (AssembledEntry& entry : assembler.m_entries) entries->push_back(std::move(entry));
    return true;
}

// make_builtin_reference <output.md>: writes the reference of the built-ins (docs/builtins.md)
// from the runner's own tables: every built-in function start-up registers, in function-id
// order under the registration group that registers it, with its registered argument count, what
// its code reads of its arguments (BuiltinReads.inc, from the build's scan of the sources) and
// the guide page of its subsystem; every built-in variable; and the constants games pass to them,
// with their values. The test builtin_reference_current runs it and compares its output with the
// committed file, so a registration that is added, removed or moved, or a body that reads more
// or fewer arguments, without the file written again fails.

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "BuiltinPages.h"
#include "core/BuiltinVariables.h"
#include "core/Console.h"
#include "core/FunctionTable.h"
#include "runner/builtins/Builtins.h"
#include "runner/data/GeneralInfo.h"
#include "runner/shell/Startup.h"
#include "script/Constants.h"

namespace {

// The function count at each group label the registration writes on the runner log.
class GroupLabels : public tagIConsole {
public:
    struct Label {
        std::string text;
        int32_t firstId;
    };

    bool IsReady() override { return true; }
    void Output(const char* format, ...) override
    {
        va_list args;
        va_start(args, format);
        char text[256];
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        const std::string label(text);
        if (label.size() > 2 && label.ends_with("..")) labels.push_back({label, Function_Count()});
    }

    std::vector<Label> labels;
};

struct Builtin {
    std::string name;
    int32_t argumentCount;
};

// What a built-in's code reads of its arguments: one more than the highest position read whatever
// the call passes, one more than the highest read only when the call passes it (after a test of
// argc; 0: none past count), whether it reads as many as it is given, and the reads the scan
// could not follow (empty: none).
struct BuiltinReads {
    const char* name;
    int32_t count;
    int32_t optional;
    bool rest;
    const char* unfollowed;
};

const BuiltinReads kBuiltinReads[] = {
#include "BuiltinReads.inc"
};

const BuiltinReads* ReadsOf(const std::string& name)
{
    for (const BuiltinReads& row : kBuiltinReads)
        if (name == row.name) return &row;
    return nullptr;
}

// Reads that a test of argc guards but that the table's padding covers anyway are shown as plain
// reads: "when given" marks only what a call of the registered count does not pass.
std::string Reads(const BuiltinReads& reads, int32_t registered)
{
    const bool padded = registered >= 0 && reads.optional <= registered;
    const int32_t count = padded ? std::max(reads.count, reads.optional) : reads.count;
    std::string text = count > 0 ? std::to_string(count) : "";
    if (!padded && reads.optional > 0)
        text += (text.empty() ? "" : ", ") + ("up to " + std::to_string(reads.optional) + " when given");
    if (reads.rest) text += text.empty() ? "all given" : ", then all given";
    if (text.empty()) text = "none";
    if (*reads.unfollowed) text += " (and reads not followed)";
    return text;
}

std::vector<Builtin> RegisteredFunctions()
{
    std::vector<Builtin> functions;
    for (int32_t id = 0; id < Function_Count(); ++id) {
        FunctionEntry* entry = nullptr;
        BuiltinFunction function = nullptr;
        int32_t argumentCount = 0;
        if (Code_Function_GetEntry(id, &entry, &function, &argumentCount))
            functions.push_back({Function_EntryName(entry), argumentCount});
    }
    return functions;
}

std::string Arguments(int32_t count)
{
    return count < 0 ? "any" : std::to_string(count);
}

std::string PageLink(const char* page)
{
    return std::string("[") + BuiltinPage_Title(page) + "](" + page + ")";
}

// The arguments a built-in reads whatever the call passes beyond the count the table pads a call
// to: a call with fewer reads past the caller's values. The table never pads a call of a built-in
// of any count, so each argument such a built-in reads without a test of argc is one.
int32_t ReadsPastCount(const Builtin& function, const BuiltinReads& reads)
{
    const int32_t padded = std::max(function.argumentCount, 0);
    return reads.count > padded ? reads.count - padded : 0;
}

// False when a registered built-in has no scanned body (the scan and the registration disagree)
// or reads past its registered count (any argument, for one of any count) without testing argc.
bool WriteFunctions(std::ostream& out, const std::vector<Builtin>& functions,
                    const std::vector<GroupLabels::Label>& labels)
{
    out << "## Functions\n\n"
           "Every built-in function in function-id order (a data file names built-ins by id, so the order is fixed), "
           "under the registration group that registers it. *Registered* is the argument count the function table "
           "holds (\"any\": any number), which a call is padded to; *reads* is what the built-in's code reads, from a "
           "parse of its body and of every function it hands its arguments to: the first N arguments, \"then all "
           "given\" where it reads as many as the call passes, \"up to M when given\" where it reads arguments "
           "after N only when the call passes them (it tests argc first), \"and reads not followed\" where it "
           "hands them to code the parse does not follow. A built-in that reads more than its registered count "
           "takes the rest as optional arguments and tests argc before it reads them, and one registered with \"any\" "
           "tests argc before every argument it reads (the tool fails on one that does not); one that reads fewer "
           "ignores the others.\n";
    bool complete = true;
    size_t next = 0;
    for (size_t id = 0; id < functions.size(); ++id) {
        const bool starts = id == 0 || (next < labels.size() && int32_t(id) == labels[next].firstId);
        if (starts) {
            // Labels of groups with no names stand together before the next group that has some.
            std::string heading = "Early initialisation";
            while (next < labels.size() && labels[next].firstId == int32_t(id)) {
                const std::string& text = labels[next++].text;
                heading = "The " + text.substr(0, text.size() - 2) + " group";
            }
            out << "\n### " << heading << "\n\n| function | registered | reads | page |\n|---|---|---|---|\n";
        }
        const Builtin& function = functions[id];
        const BuiltinReads* reads = ReadsOf(function.name);
        if (reads == nullptr) {
            std::cerr << "make_builtin_reference: no body of " << function.name << " was scanned\n";
            complete = false;
        } else if (ReadsPastCount(function, *reads) > 0) {
            std::cerr << "make_builtin_reference: " << function.name << " is registered with "
                      << (function.argumentCount < 0 ? std::string("any number of")
                                                     : std::to_string(function.argumentCount))
                      << " arguments and reads " << reads->count
                      << " without testing argc: a shorter call reads past its arguments\n";
            complete = false;
        }
        out << "| `" << function.name << "` | " << Arguments(function.argumentCount) << " | "
            << (reads ? Reads(*reads, function.argumentCount) : "?") << " | "
            << PageLink(BuiltinPage_ForFunction(function.name.c_str())) << " |\n";
    }
    return complete;
}

void WriteVariables(std::ostream& out)
{
    out << "\n## Variables\n\n"
           "Every built-in variable in variable-id order: the instance variables (each instance has its own), "
           "then the global ones. Read-only variables refuse a write.\n\n"
           "| variable | kind | writable | page |\n|---|---|---|---|\n";
    for (int32_t id = 0; id < BuiltinVariable_Count(); ++id) {
        const BuiltinVariableEntry* entry = BuiltinVariable_Entry(id);
        out << "| `" << entry->name << "` | " << (BuiltinVariable_IsInstance(id) ? "instance" : "global") << " | "
            << (entry->canSet ? "yes" : "no") << " | " << PageLink(BuiltinPage_ForVariable(entry->name)) << " |\n";
    }
}

// A whole value as its exact integer (a colour is 16777215, not 1.67772e+07), with its hex
// digits for a family written in hex.
std::string ConstantValue(double value, bool hex)
{
    std::ostringstream text;
    if (value == std::floor(value) && std::fabs(value) < 9007199254740992.0) {
        const auto whole = int64_t(value);
        text << whole;
        if (hex && whole >= 0)
            text << " (0x" << std::uppercase << std::hex << std::setw(6) << std::setfill('0') << whole << ")";
    } else {
        text << std::setprecision(17) << value;
    }
    return text.str();
}

void WriteConstants(std::ostream& out)
{
    out << "\n## Constants\n\n"
           "The families the built-ins above take, from the kit's `script/Constants.h`: compiled code names them "
           "`twl::vk_escape` (`Real(twl::vk_escape)`, the value 27), and a bytecode listing writes the value "
           "(`push.d 27`).\n";
    for (const twl::ConstantFamily& family : twl::kConstantFamilies) {
        out << "\n### " << family.title << "\n\n" << family.note << "\n\n| constant | value |\n|---|---|\n";
        for (size_t i = 0; i < family.count; ++i)
            out << "| `" << family.constants[i].name << "` | " << ConstantValue(family.constants[i].value, family.hex)
                << " |\n";
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: make_builtin_reference <output.md>\n";
        return 2;
    }
    // What start-up registers for a data file of the current runtime: early initialisation's camera
    // and view built-ins, then every group.
    GroupLabels labels;
    DummyConsole quiet;
    {
        ConsoleRedirect log(g_RunnerLogConsole, &labels);
        ConsoleRedirect errors(g_ErrorConsole, &quiet);
        ConsoleRedirect debug(g_DebugConsole, &quiet);
        if (!Runner_EarlyInit()) {
            std::cerr << "make_builtin_reference: the early initialisation failed\n";
            return 1;
        }
        g_GeneralInfo.majorVersion = GENERAL_CURRENT_RUNTIME_MAJOR;
        RegisterAllFunctions();
    }
    std::ofstream out(argv[1], std::ios::binary);
    if (!out) {
        std::cerr << "make_builtin_reference: cannot write " << argv[1] << "\n";
        return 1;
    }
    out << "# Built-in reference\n\n"
           "Written by `tools/builtinref` (`make_builtin_reference docs/builtins.md`) from the runner's registration "
           "tables; the test `builtin_reference_current` fails when this file no longer matches them. The guide pages "
           "(`docs/guide/`) show the built-ins of each subsystem in use; `docs/making-games.md` shows how compiled "
           "code calls one (`TWL_FUNCTION(name)`, `Call(f_name, self, other, ...)`).\n\n";
    const bool complete = WriteFunctions(out, RegisteredFunctions(), labels.labels);
    WriteVariables(out);
    WriteConstants(out);
    return out && complete ? 0 : 1;
}

// make_builtin_reference <output.md>: writes the reference of the built-ins (docs/builtins.md)
// from the runner's own tables: every built-in function start-up registers, in function-id
// order under the registration group that registers it, with its argument count and the guide
// page of its subsystem; every built-in variable; and the constants games pass to them, with
// their values. The test builtin_reference_current runs it and compares its output with the
// committed file, so a registration that is added, removed or moved without the file fails.

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "BuiltinConstants.h"
#include "BuiltinPages.h"
#include "core/BuiltinVariables.h"
#include "core/Console.h"
#include "core/FunctionTable.h"
#include "runner/builtins/Builtins.h"
#include "runner/data/GeneralInfo.h"
#include "runner/shell/Startup.h"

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

void WriteFunctions(std::ostream& out, const std::vector<Builtin>& functions,
                    const std::vector<GroupLabels::Label>& labels)
{
    out << "## Functions\n\n"
           "Every built-in function in function-id order (a data file names built-ins by id, so the order is fixed), "
           "under the registration group that registers it. \"any\" takes any number of arguments.\n";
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
            out << "\n### " << heading << "\n\n| function | arguments | page |\n|---|---|---|\n";
        }
        const Builtin& function = functions[id];
        out << "| `" << function.name << "` | " << Arguments(function.argumentCount) << " | "
            << PageLink(BuiltinPage_ForFunction(function.name.c_str())) << " |\n";
    }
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

void WriteConstants(std::ostream& out)
{
    out << "\n## Constants\n\n"
           "Compiled code writes a constant as its value (`Real(27)` for `vk_escape`); a bytecode listing too "
           "(`push.d 27`). The families the built-ins above take:\n";
    for (const BuiltinConstantFamily& family : BuiltinConstant_Families()) {
        out << "\n### " << family.title << "\n\n" << family.note << "\n\n| constant | value |\n|---|---|\n";
        for (const BuiltinConstant& constant : family.constants)
            out << "| `" << constant.name << "` | " << constant.value << " |\n";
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
    WriteFunctions(out, RegisteredFunctions(), labels.labels);
    WriteVariables(out);
    WriteConstants(out);
    return out ? 0 : 1;
}

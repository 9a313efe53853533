#pragma once
// IniFile: sections of key=value lines, as "options.ini" holds them.
//
// A small reader that serves the start-up until the script library's INI files arrive: "[name]"
// opens a section, "key=value" lines fill it (spaces around both trimmed), lines starting with
// ';' or '#' and lines without '=' are ignored. Later keys replace earlier ones.

#include <map>
#include <memory>
#include <string>

class IniFile {
public:
    // Null when the file cannot be read or is larger than kIniMaxBytes.
    static std::unique_ptr<IniFile> Load(const char* path);
    static std::unique_ptr<IniFile> FromText(const std::string& text);

    // Null when the section or key is absent. Sections and keys are compared exactly.
    const char* Read(const char* section, const char* key) const;

    static constexpr size_t kIniMaxBytes = 1 << 20;

private:
    std::map<std::string, std::map<std::string, std::string>> m_sections;
};

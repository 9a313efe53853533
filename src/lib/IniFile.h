#pragma once
// IniFile: INI text as scripts and the runner's "options.ini" hold it: "[section]" headers and
// "key = value" lines, with '#' and ';' comments.
//
// The reader is forgiving and line-oriented: keys before the first section are ignored, a key
// runs to the next '=' (a line without one joins the next key's name), a key whose value is
// missing is dropped, a quoted value (either quote) runs to its closing quote or the line end.
// The writer gives one canonical form: "[name]" and "key=\"value\"" lines ended by carriage
// return + line feed (a value holding '"' but no '\'' is written between single quotes).
//
// Sections and keys are kept in list order, newest first: reading puts each one found at the
// front, so a file read and written back has its sections, and the keys of each, in reverse
// order; lookups take the first match in list order, so of two equal names the later one in
// the file wins. Names are compared byte for byte.
//
// Entries that could not read back as themselves are refused (debug line, nothing stored): a
// line break in any text, '=' in a key or a key that begins or ends with white space, '#', ';'
// (or begins with '['), ']' in a section name.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class IniFile {
public:
    struct Key {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Key> keys; // oldest first: list order is from the back
    };

    // Named after the script's file name (null: unnamed) and parsed from the file (the save area
    // when it is there, else the game directory); a missing file gives an empty INI. Both values
    // of loadNow end in the same parsed state.
    IniFile(const char* name, bool loadNow);
    static std::unique_ptr<IniFile> IniFileEmpty();
    // The runner's own files ("options.ini" beside the data file), read as the path stands;
    // null when the file cannot be read or is larger than kIniMaxBytes.
    static std::unique_ptr<IniFile> Load(const char* path);
    // An unnamed INI parsed from the text.
    static std::unique_ptr<IniFile> FromText(const std::string& text);

    // Parses a copy of the text into what is held.
    void ParseText(const std::string& text);
    // Parses the held text, or the named file when none is held, into what is held.
    void Parse();

    const Section* FindSection(const char* section) const;
    const Key* FindKey(const char* section, const char* key) const;
    // The value, or null when the key is absent.
    const char* Read(const char* section, const char* key) const;

    // Stores the value (null: empty); false for a null section or key, or a refused entry.
    // Section "SYSTEM_COMMAND", key "INI_FILE_FLUSH", value "NOW" writes the file at once.
    bool WriteString(const char* section, const char* key, const char* value);
    bool DeleteKey(const char* section, const char* key);
    bool DeleteSection(const char* section);
    // The whole text in the written form; when the INI is changed and named it is also written
    // to the save area (write rule) and counts as unchanged again.
    std::string Flush();

    // Why the entry could not read back as itself; null when it can.
    static const char* Refusal(const char* section, const char* key, const char* value);

    const std::string& Name() const { return m_name; }
    bool Named() const { return m_named; }
    bool Dirty() const { return m_dirty; }
    const std::vector<Section>& Sections() const { return m_sections; } // oldest first

    static constexpr size_t kIniMaxBytes = 1 << 20;

private:
    enum class KeyRead { Found, None, Dropped };

    void SkipSpace();
    bool ReadSection(Section* section);
    KeyRead ReadKey(Key* key);
    Section* FindSectionMutable(const char* section);

    std::string m_name;
    bool m_named = false;
    std::vector<Section> m_sections;
    bool m_dirty = false;
    // While parsing.
    std::string m_text;
    bool m_textHeld = false;
    size_t m_position = 0;
    int32_t m_lineCount = 0;
};

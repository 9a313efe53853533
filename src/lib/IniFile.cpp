/*
 * Parses INI text into sections and keys, looks them up, changes them and writes them back as
 * text. Parse walks m_text with the cursor m_position, which SkipSpace, ReadSection and ReadKey
 * share and move forward; the text is released once parsing ends. Both vectors grow at the back
 * and are searched and written from the back, so the newest entry comes first. Changes set
 * m_dirty, and Flush writes a named, dirty INI to the save area.
 */
#include "lib/IniFile.h"

#include <algorithm>
#include <cstring>

#include "core/Console.h"
#include "lib/LoadSave.h"

namespace {

constexpr const char kByteOrderMark[] = "\xEF\xBB\xBF";

bool IsIniSpace(char c)
{
    // Comment signs count as space so that SkipSpace stops at them and can pass over the whole
    // comment.
    return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '#' || c == ';';
}

bool HasLineBreak(const char* text)
{
    return std::strpbrk(text, "\r\n") != nullptr;
}

} // namespace

// A null name makes an unnamed INI: Parse then finds neither text nor file and leaves it empty.
IniFile::IniFile(const char* name, bool) : m_name(name != nullptr ? name : ""), m_named(name != nullptr)
{
    Parse();
}

std::unique_ptr<IniFile> IniFile::IniFileEmpty()
{
    return std::make_unique<IniFile>(nullptr, false);
}

std::unique_ptr<IniFile> IniFile::Load(const char* path)
{
    int64_t size = 0;
    const LoadSaveBlock block(LoadSave_ReadWholeFile(path, &size));
    // The limit itself is still accepted; only a larger file is turned down.
    if (!block || size > int64_t(kIniMaxBytes)) return nullptr;
    return FromText(std::string(reinterpret_cast<const char*>(block.get()), size_t(size)));
}

std::unique_ptr<IniFile> IniFile::FromText(const std::string& text)
{
    std::unique_ptr<IniFile> ini = IniFileEmpty();
    ini->ParseText(text);
    return ini;
}

void IniFile::ParseText(const std::string& text)
{
    m_text = text;
    // Marks even an empty text as held; otherwise Parse would read the named file instead.
    m_textHeld = true;
    Parse();
}

void IniFile::Parse()
{
    if (!m_textHeld) {
        int64_t size = 0;
        const LoadSaveBlock block(m_named ? LoadSave_ReadSaveOrBundleFile(m_name.c_str(), &size) : nullptr);
        // A missing file is no error and leaves the sections as they are.
        if (!block) return;
        m_text.assign(reinterpret_cast<const char*>(block.get()), size_t(size));
        m_textHeld = true;
    }
    // A UTF-8 byte order mark takes three bytes, so parsing starts at 3 behind it and at 0 without
    // it.
    m_position = m_text.compare(0, 3, kByteOrderMark) == 0 ? 3 : 0;
    m_lineCount = 0;
    Section section;
    if (ReadSection(&section)) {
        // Appends to the sections already held, so parsing a second text adds to the first. With
        // one section stored, back() below is valid.
        m_sections.push_back(std::move(section));
        while (m_position < m_text.size()) {
            const size_t before = m_position;
            Key key;
            const KeyRead read = ReadKey(&key);
            if (read == KeyRead::Found) {
                m_sections.back().keys.push_back(std::move(key));
            } else if (read == KeyRead::None && m_position < m_text.size() && m_text[m_position] == '[') {
                Section next;
                // Without a closing ']' ReadSection moves to the end of the text, which also ends
                // this loop.
                if (ReadSection(&next)) m_sections.push_back(std::move(next));
            } else if (m_position == before) {
                // Guards against looping forever when a round consumes nothing.
                break;
            }
        }
    }
    m_text.clear();
    m_text.shrink_to_fit();
    m_textHeld = false;
}

void IniFile::SkipSpace()
{
    while (m_position < m_text.size() && IsIniSpace(m_text[m_position])) {
        if (m_text[m_position] == '#' || m_text[m_position] == ';') {
            while (m_position < m_text.size() && m_text[m_position] != '\r' && m_text[m_position] != '\n') ++m_position;
            // A comment adds one here and its line feed adds another below, so the count is no
            // true line number. ReadKey only checks whether it changed.
            ++m_lineCount;
        }
        if (m_position < m_text.size()) {
            if (m_text[m_position] == '\n') ++m_lineCount;
            ++m_position;
        }
    }
}

bool IniFile::ReadSection(Section* section)
{
    SkipSpace();
    // Searches ahead from the cursor, so whatever stands before the next '[' is passed over,
    // including keys ahead of the first section.
    const size_t open = m_text.find('[', m_position);
    const size_t close = open == std::string::npos ? std::string::npos : m_text.find(']', open + 1);
    if (close == std::string::npos) {
        m_position = m_text.size();
        return false;
    }
    // For "[video]" open is 0 and close is 6, so 5 characters from index 1 are taken.
    section->name = m_text.substr(open + 1, close - open - 1);
    m_position = close + 1;
    return true;
}

IniFile::KeyRead IniFile::ReadKey(Key* key)
{
    SkipSpace();
    if (m_position >= m_text.size() || m_text[m_position] == '[') return KeyRead::None;
    // The search does not stop at a line end, which is how a line without '=' becomes part of the
    // next key's name.
    const size_t equals = m_text.find('=', m_position);
    if (equals == std::string::npos) {
        m_position = m_text.size();
        return KeyRead::None;
    }
    // Trims back from the '=': in "width = 640 ; px" it is at 6, keyEnd moves to 5 and the key is
    // "width".
    size_t keyEnd = equals;
    while (keyEnd > m_position && IsIniSpace(m_text[keyEnd - 1])) --keyEnd;
    key->key = m_text.substr(m_position, keyEnd - m_position);
    m_position = equals + 1;
    const int32_t lines = m_lineCount;
    SkipSpace();
    // A line break or a comment came before any value. The cursor is already past it, so the next
    // key is read normally.
    if (m_lineCount != lines) return KeyRead::Dropped;

    const char first = m_position < m_text.size() ? m_text[m_position] : '\0';
    if (first == '"' || first == '\'') {
        // The other kind of quote is not in this set, so it may appear inside the value, as may
        // '#' and ';'.
        const char quote[] = {first, '\r', '\n', '\0'};
        size_t end = m_text.find_first_of(quote, m_position + 1);
        if (end == std::string::npos) end = m_text.size();
        key->value = m_text.substr(m_position + 1, end - m_position - 1);
        m_position = end;
        if (end < m_text.size() && m_text[end] == first) {
            // Text between the closing quote and the line end is ignored.
            const size_t lineEnd = m_text.find_first_of("\r\n", end + 1);
            m_position = lineEnd == std::string::npos ? m_text.size() : lineEnd;
        }
        return KeyRead::Found;
    }
    const size_t start = m_position;
    // In "width = 640 ; px" start is 8 and end is 12, trimmed to 11, which gives "640". The cursor
    // stays at the ';' so that SkipSpace takes the comment next.
    size_t end = m_text.find_first_of("#;\r\n", start);
    if (end == std::string::npos) end = m_text.size();
    m_position = end;
    while (end > start && (m_text[end - 1] == ' ' || m_text[end - 1] == '\t')) --end;
    key->value = m_text.substr(start, end - start);
    return KeyRead::Found;
}

IniFile::Section* IniFile::FindSectionMutable(const char* section)
{
    if (section == nullptr) return nullptr;
    // From the back, so the newest of several equal names is found. The pointer is good only until
    // a section is added or removed.
    for (auto it = m_sections.rbegin(); it != m_sections.rend(); ++it)
        if (it->name == section) return &*it;
    return nullptr;
}

const IniFile::Section* IniFile::FindSection(const char* section) const
{
    // The cast lets both versions share one search; nothing is changed here.
    return const_cast<IniFile*>(this)->FindSectionMutable(section);
}

const IniFile::Key* IniFile::FindKey(const char* section, const char* key) const
{
    const Section* found = FindSection(section);
    if (found == nullptr || key == nullptr) return nullptr;
    for (auto it = found->keys.rbegin(); it != found->keys.rend(); ++it)
        if (it->key == key) return &*it;
    return nullptr;
}

const char* IniFile::Read(const char* section, const char* key) const
{
    const Key* found = FindKey(section, key);
    // Points into the stored value, so it must not be kept across a write or delete.
    return found != nullptr ? found->value.c_str() : nullptr;
}

const char* IniFile::Refusal(const char* section, const char* key, const char* value)
{
    // section and key must not be null here; WriteString checks them first. Only value may be
    // null.
    if (HasLineBreak(section) || HasLineBreak(key) || (value != nullptr && HasLineBreak(value)))
        return "a line break would start another entry";
    if (std::strchr(section, ']') != nullptr) return "']' would end the section name";
    if (std::strchr(key, '=') != nullptr) return "'=' would end the key";
    const size_t length = std::strlen(key);
    if (length > 0 && (IsIniSpace(key[0]) || key[0] == '[' || IsIniSpace(key[length - 1])))
        return "the key would not read back (white space, '#', ';' or '[' at its ends)";
    return nullptr;
}

bool IniFile::WriteString(const char* section, const char* key, const char* value)
{
    if (section == nullptr || key == nullptr) return false;
    // This section name is a command and is never stored. Any other key or value under it is
    // ignored, yet still gives true.
    if (std::strcmp(section, "SYSTEM_COMMAND") == 0) {
        if (std::strcmp(key, "INI_FILE_FLUSH") == 0 && value != nullptr && std::strcmp(value, "NOW") == 0) Flush();
        return true;
    }
    if (const char* reason = Refusal(section, key, value)) {
        g_DebugConsole->Output("INI: [%s] %s not written: %s\n", section, key, reason);
        return false;
    }
    // Set even when the new value equals the old one.
    m_dirty = true;
    Section* found = FindSectionMutable(section);
    if (found == nullptr) {
        m_sections.push_back(Section{section, {}});
        found = &m_sections.back();
    }
    const std::string text = value != nullptr ? value : "";
    for (auto it = found->keys.rbegin(); it != found->keys.rend(); ++it)
        if (it->key == key) {
            // Replaced in place, so the key keeps its position in the section.
            it->value = text;
            return true;
        }
    found->keys.push_back(Key{key, text});
    return true;
}

bool IniFile::DeleteKey(const char* section, const char* key)
{
    Section* found = FindSectionMutable(section);
    if (found == nullptr || key == nullptr) return false;
    for (auto it = found->keys.rbegin(); it != found->keys.rend(); ++it)
        if (it->key == key) {
            // A reverse iterator's base() is one element further on: with it at index 1, it.base()
            // is index 2 and std::next(it).base() is index 1, the element to erase.
            found->keys.erase(std::next(it).base());
            m_dirty = true;
            return true;
        }
    return false;
}

bool IniFile::DeleteSection(const char* section)
{
    if (section == nullptr) return false;
    for (auto it = m_sections.rbegin(); it != m_sections.rend(); ++it)
        if (it->name == section) {
            m_sections.erase(std::next(it).base());
            m_dirty = true;
            return true;
        }
    return false;
}

std::string IniFile::Flush()
{
    std::string text;
    // Walks from the back, so a file read as [a], [b] is written as [b], [a], and the keys of each
    // likewise.
    for (auto section = m_sections.rbegin(); section != m_sections.rend(); ++section) {
        text += "[" + section->name + "]\r\n";
        for (auto key = section->keys.rbegin(); key != section->keys.rend(); ++key) {
            // Picks a quote that the value does not hold: say "hi" goes between single quotes,
            // it's between double quotes.
            const bool single = key->value.find('"') != std::string::npos && key->value.find('\'') == std::string::npos;
            const char quote = single ? '\'' : '"';
            text += key->key + "=" + quote + key->value + quote + "\r\n";
        }
    }
    // An unnamed INI has no file to go to, so it stays dirty and only the text is returned.
    if (m_dirty && m_named) {
        LoadSave_WriteSaveFile(m_name.c_str(), text.data(), int64_t(text.size()));
        m_dirty = false;
    }
    return text;
}

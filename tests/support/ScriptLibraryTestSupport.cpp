/*
 * Gives tests a game packed with the code manifest that SetUp reads, so SetUp has to succeed
 * before LoadLibraryGame or CodeOf can be used. NewLines splits the growing debug text into lines
 * and moves m_seen to its end, so each line is handed out once. ManifestEntries stands apart from
 * the fixture and reads the manifest at the path it is given.
 */
#include "ScriptLibraryTestSupport.h"

#include <algorithm>
#include <sstream>

#include "script/Value.h"

void ScriptLibraryTest::SetUp()
{
    LoaderTest::SetUp();
    std::string error;
    ASSERT_TRUE(Pack_LoadManifest(TWL_CODE_MANIFEST_PATH, &m_manifest, &error)) << error;
}

void ScriptLibraryTest::LoadLibraryGame(const PackGame& game)
{
    ASSERT_TRUE(Load(Pack_Build(game, m_manifest)) && PrepareGame()) << Errors();
}

Lines ScriptLibraryTest::NewLines()
{
    const std::string text = Debug();
    Lines lines;
    // The clamp keeps substr from throwing when the debug text has become shorter than what was
    // already read; the result is then empty.
    std::istringstream in(text.substr(std::min(m_seen, text.size())));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    m_seen = text.size();
    return lines;
}

uint32_t ScriptLibraryTest::CodeOf(const std::string& name) const
{
    for (const CodeManifestEntry& entry : m_manifest)
        if (entry.name == name) return uint32_t(entry.index);
    ADD_FAILURE() << "no compiled code " << name;
    return 0;
}

std::set<std::string> ManifestEntries(const char* path, const std::function<bool(const std::string&)>& keep)
{
    std::vector<CodeManifestEntry> manifest;
    std::string error;
    EXPECT_TRUE(Pack_LoadManifest(path, &manifest, &error)) << error;
    std::set<std::string> entries;
    for (const CodeManifestEntry& entry : manifest)
        if (keep(entry.name))
            entries.insert(entry.name + " " + std::to_string(int(entry.kind)) + " " +
                           std::to_string(entry.constructor));
    return entries;
}

/*
 * Writes the LANG chunk: both counts, the entry identifiers, then each language with its texts.
 */
#include "LanguageWriter.h"

#include "DataFileWriter.h"
#include "runner/data/format/ContainerFormat.h"

void Pack_WriteLanguages(DataFileWriter& file, const PackLanguages& languages)
{
    ChunkWriter& chunk = file.Chunk(CHUNK_LANG);
    chunk.U32(1); // the first word, which the runner does not read
    chunk.I32(int32_t(languages.languages.size()));
    chunk.I32(int32_t(languages.entries.size()));
    for (const std::string& entry : languages.entries) chunk.String(entry);
    for (const PackLanguage& language : languages.languages) {
        chunk.String(language.name);
        chunk.String(language.region);
        // No count precedes the texts, so each language needs exactly one per entry; a missing one
        // would shift everything after it.
        for (const std::string& text : language.texts) chunk.String(text);
    }
}

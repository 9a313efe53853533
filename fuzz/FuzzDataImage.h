#pragma once
// A fuzz input taken as a data image: copied, since the loader's image is writable and outlives
// its readers, and its chunks listed as the loader lists them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runner/data/Container.h"

class FuzzDataImage {
public:
    FuzzDataImage(const uint8_t* input, size_t size)
        : m_bytes(input, input + size), m_data{m_bytes.data(), m_bytes.size()}
    {
        std::string error;
        m_listed = Container_List(m_data, &m_chunks, &error);
    }

    // False when the container is refused: the input has no chunks to read.
    bool Listed() const { return m_listed; }
    const std::vector<ChunkHeader>& Chunks() const { return m_chunks; }
    DataReader Reader(const ChunkHeader& header) const { return Container_ChunkReader(m_data, header); }

private:
    std::vector<uint8_t> m_bytes;
    DataImage m_data;
    std::vector<ChunkHeader> m_chunks;
    bool m_listed = false;
};

#pragma once
// HostilePeerCopies: what a hostile sender on the path adds beside each datagram of a rollback
// peer session. Every copy keeps the datagram's header (routing, queue, magic and sequence
// number), so that it passes the endpoint's magic and order checks and reaches its handlers:
// - beside every datagram: an unknown type, queue 255, the datagram cut in half, and 1,000 bytes
//   of junk after the header;
// - beside every Input message: start frames 1e9, 2^31-1 and -5, num_bits 65535, input sizes
//   255 and 0, start generation 2^32-2, and every connect status at frame 1e9;
// - beside every 16th datagram: one whose sequence number jumps 3 ahead (the next two real
//   datagrams then count as late, and are dropped unless they bring new frames);
// - from the Input message chosen on, beside every one: one whose ack word is 2^32-1, a
//   disconnect request (the first that reaches the endpoint in its turn gives the sender up).
// Seeded: the same seed and the same datagrams give the same copies.
//
// The offsets are the peer messages' wire layout: header (routing 0, queue 4, magic 5, sequence
// 7, type 9), then an Input message's four connect statuses of 8 bytes at 12, its start
// generation at 44, start frame 48, ack generation 52, ack word 56, num_bits 60, input size 62.

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

class HostilePeerCopies {
public:
    static constexpr size_t kHeaderBytes = 12;
    static constexpr size_t kInputFixedBytes = 63;
    static constexpr uint8_t kInputType = 3;

    // disconnectAt: the first Input message (the first is 1) beside which a disconnect request
    // goes; 0 sends none.
    HostilePeerCopies(uint32_t seed, int disconnectAt) : m_random(seed), m_disconnectAt(disconnectAt) {}

    std::vector<std::string> operator()(const std::string& datagram)
    {
        std::vector<std::string> copies;
        if (datagram.size() < kHeaderBytes) return copies;
        ++m_datagrams;
        copies.push_back(With(datagram, 9, 200));
        copies.push_back(With(datagram, 4, 255));
        copies.push_back(datagram.substr(0, datagram.size() / 2));
        std::string junk = datagram.substr(0, kHeaderBytes);
        while (junk.size() < 1000) junk += char(m_random());
        copies.push_back(junk);
        if (m_datagrams % 16 == 0) {
            std::string jump = datagram;
            const uint16_t sequence = uint16_t((uint8_t(jump[7]) | (uint8_t(jump[8]) << 8)) + 3);
            jump[7] = char(sequence);
            jump[8] = char(sequence >> 8);
            copies.push_back(jump);
        }
        if (uint8_t(datagram[9]) != kInputType || datagram.size() < kInputFixedBytes) return copies;
        ++m_inputs;
        for (uint32_t frame : {1'000'000'000u, 0x7FFFFFFFu, uint32_t(-5)}) copies.push_back(Word(datagram, 48, frame));
        std::string bits = datagram;
        bits[60] = bits[61] = char(0xFF);
        copies.push_back(bits);
        copies.push_back(With(datagram, 62, 255));
        copies.push_back(With(datagram, 62, 0));
        copies.push_back(Word(datagram, 44, 0xFFFFFFFEu));
        std::string status = datagram;
        for (size_t at = 12 + 4; at < 44; at += 8) Put(status, at, 1'000'000'000u);
        copies.push_back(status);
        if (m_disconnectAt > 0 && m_inputs >= m_disconnectAt) copies.push_back(Word(datagram, 56, 0xFFFFFFFFu));
        return copies;
    }

    // Input messages seen so far.
    int Inputs() const { return m_inputs; }

private:
    static std::string With(const std::string& datagram, size_t at, uint8_t value)
    {
        std::string copy = datagram;
        copy[at] = char(value);
        return copy;
    }
    static void Put(std::string& bytes, size_t at, uint32_t value)
    {
        for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char(value >> (8 * i));
    }
    static std::string Word(const std::string& datagram, size_t at, uint32_t value)
    {
        std::string copy = datagram;
        Put(copy, at, value);
        return copy;
    }

    std::mt19937 m_random;
    int m_disconnectAt;
    int m_datagrams = 0;
    int m_inputs = 0;
};

#pragma once
// A test debugger: the engine handshake and the debugger's packet protocol over loopback against
// the runner's debug server, which the test's own thread services between reads (Debug_Poll).
// Requests are built field by field (DebugArgs) and answers read the same way (DebugReply).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "../net/NetTestSupport.h"
#include "debug/DebugLink.h"
#include "net/PacketFraming.h"

// The arguments of a request, little-endian.
class DebugArgs {
public:
    DebugArgs& U32(uint32_t value) { return Put(&value, 4); }
    DebugArgs& S32(int32_t value) { return Put(&value, 4); }
    DebugArgs& U64(uint64_t value) { return Put(&value, 8); }
    DebugArgs& F64(double value) { return Put(&value, 8); }
    DebugArgs& Text(const std::string& text)
    {
        U32(uint32_t(text.size() + 1));
        m_bytes += text;
        m_bytes.push_back('\0');
        return *this;
    }
    DebugArgs& Raw(const std::string& bytes)
    {
        m_bytes += bytes;
        return *this;
    }
    const std::string& Bytes() const { return m_bytes; }

private:
    DebugArgs& Put(const void* value, size_t size)
    {
        m_bytes.append(static_cast<const char*>(value), size);
        return *this;
    }
    std::string m_bytes;
};

// A whole request: magic, 44, total size, command, then the arguments.
inline std::string DebugRequestBytes(uint32_t command, const DebugArgs& args = DebugArgs())
{
    DebugArgs header;
    header.U32(kDebuggerPacketMagic).U32(kDebuggerPacketHeaderSize).U32(uint32_t(16 + args.Bytes().size()));
    header.U32(command);
    return header.Bytes() + args.Bytes();
}

// Reads an answer's fields in order; a read past the end fails the test and gives 0.
class DebugReply {
public:
    explicit DebugReply(std::string bytes, size_t at = 0) : m_bytes(std::move(bytes)), m_at(at) {}
    uint8_t U8() { return Get<uint8_t>(); }
    uint16_t U16() { return Get<uint16_t>(); }
    uint32_t U32() { return Get<uint32_t>(); }
    int32_t S32() { return Get<int32_t>(); }
    uint64_t U64() { return Get<uint64_t>(); }
    float F32() { return Get<float>(); }
    double F64() { return Get<double>(); }
    std::string Text()
    {
        const uint32_t n = U32();
        if (n == 0 || m_at + n > m_bytes.size()) {
            ADD_FAILURE() << "a text of " << n << " bytes at " << m_at << " of " << m_bytes.size();
            m_at = m_bytes.size();
            return "";
        }
        EXPECT_EQ(m_bytes[m_at + n - 1], '\0') << "a text ends with its zero";
        std::string text = m_bytes.substr(m_at, n - 1);
        m_at += n;
        return text;
    }
    std::string Bytes(size_t n)
    {
        EXPECT_LE(m_at + n, m_bytes.size());
        std::string bytes = m_bytes.substr(m_at, n);
        m_at += bytes.size();
        return bytes;
    }
    size_t Left() const { return m_bytes.size() - m_at; }
    size_t At() const { return m_at; }
    const std::string& All() const { return m_bytes; }

private:
    template <class T>
    T Get()
    {
        T value{};
        if (m_at + sizeof(T) > m_bytes.size()) {
            ADD_FAILURE() << "a read of " << sizeof(T) << " bytes at " << m_at << " of " << m_bytes.size();
            m_at = m_bytes.size();
            return value;
        }
        std::memcpy(&value, m_bytes.data() + m_at, sizeof(T));
        m_at += sizeof(T);
        return value;
    }
    std::string m_bytes;
    size_t m_at;
};

class DebugClient {
public:
    // Starts the link on a free port and connects through the handshake.
    static DebugClient Attach()
    {
        EXPECT_TRUE(DebugLink_Start(0));
        DebugClient client(RawPeer::Connect(DebugLink_Port()));
        EXPECT_EQ(client.ReadServiced(kGreeting.size()), kGreeting);
        client.m_peer.Send(Answer());
        EXPECT_EQ(client.ReadServiced(kHandshakeConfirmSize), Confirm());
        EXPECT_TRUE(Debug_IsConnected());
        return client;
    }

    // Connects to a debug server of another process, which services the link itself.
    static DebugClient Remote(int port)
    {
        DebugClient client(RawPeer::Connect(port));
        client.m_remote = true;
        EXPECT_EQ(client.ReadServiced(kGreeting.size()), kGreeting);
        client.m_peer.Send(Answer());
        EXPECT_EQ(client.ReadServiced(kHandshakeConfirmSize), Confirm());
        return client;
    }

    void Send(uint32_t command, const DebugArgs& args = DebugArgs()) { m_peer.Send(DebugRequestBytes(command, args)); }
    void SendRaw(const std::string& bytes) { m_peer.Send(bytes); }

    // The next answer whole: its header read first, then as many bytes as its size says; the
    // reply is positioned after the header (magic, size, command), which is checked here.
    DebugReply ReadAnswer(uint32_t command)
    {
        std::string header = ReadServiced(8);
        if (header.size() < 8) {
            ADD_FAILURE() << "no answer";
            return DebugReply("");
        }
        uint32_t magic = 0;
        uint32_t size = 0;
        std::memcpy(&magic, header.data(), 4);
        std::memcpy(&size, header.data() + 4, 4);
        EXPECT_EQ(magic, kDebuggerPacketMagic);
        std::string rest = ReadServiced(size - 8);
        EXPECT_EQ(rest.size(), size - 8) << "the size at offset 4 is the bytes sent";
        DebugReply reply(header + rest, 8);
        EXPECT_EQ(reply.U32(), command);
        return reply;
    }
    // A request and its answer.
    DebugReply Ask(uint32_t command, const DebugArgs& args = DebugArgs())
    {
        Send(command, args);
        return ReadAnswer(command);
    }
    // Sends and services the link until it has been handled, for requests without an answer.
    void Tell(uint32_t command, const DebugArgs& args = DebugArgs())
    {
        Send(command, args);
        Service(20);
    }
    // Nothing more arrives while the link is serviced a few times.
    bool Quiet()
    {
        Service(5);
        return m_peer.Read(1, 10).empty();
    }
    static void Service(int rounds)
    {
        for (int i = 0; i < rounds; ++i) {
            Debug_Poll();
            NetTest_Wait(2);
        }
    }
    void Close() { m_peer.Close(); }
    // count bytes as they come, the link serviced meanwhile.
    std::string ReadServiced(size_t count)
    {
        std::string bytes;
        for (int i = 0; i < 400 && bytes.size() < count; ++i) {
            if (!m_remote) Debug_Poll();
            bytes += m_peer.Read(count - bytes.size(), m_remote ? 50 : 5);
        }
        return bytes;
    }

private:
    explicit DebugClient(RawPeer peer) : m_peer(std::move(peer)) {}
    RawPeer m_peer;
    bool m_remote = false;
};

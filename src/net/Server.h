#pragma once
// Server: ptServer, a listening endpoint. It owns its listening ptSocket, accepts stream clients
// up to its limit (or receives datagrams, for a UDP server), gives each accepted client a slot
// of the socket table, runs the server's side of the handshake, upgrades WebSocket clients from
// HTTP, and reports connects, disconnects and data as Async Networking events.
//
// Invariants: the client list is the poll list, the listening socket first and at most
// kServerWatchCap sockets in all; the client count counts every accepted client still in it
// (connected, greeted or awaiting its upgrade). A client the server cannot take or cannot
// watch gets "TW:BYE" and is closed. A client that has not done its part of a step of the
// handshake (the upgrade request, the answer to the greeting) within the connect time-out is
// dropped, so that silent connections cannot hold the server's places. A poll reads the clients
// before it accepts, so that a client that left makes room for one that came at once. Main
// thread, under "SocketMutex".

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Socket.h"

class ptSocket;

// What a debug server hands to the debugger link. Its clients take no slot of the socket table
// and raise no Async Networking events; the server owns them.
class DebugServerLink {
public:
    virtual ~DebugServerLink() = default;
    // The client passed the handshake.
    virtual void Connected(ptSocket* socket) = 0;
    // One whole debugger request (magic, 44, total size) of a connected client.
    virtual void Request(ptSocket* socket, const uint8_t* packet, size_t size) = 0;
    // The client went away; it is deleted once this returns.
    virtual void Disconnected(ptSocket* socket) = 0;
};

constexpr int32_t kServerMaxClients = 1014;
constexpr size_t kServerWatchCap = 1024;

class ptServer {
public:
    explicit ptServer(bool raw);
    ~ptServer();
    ptServer(const ptServer&) = delete;
    ptServer& operator=(const ptServer&) = delete;

    // Opens, binds and listens: 0, or negative. Port 0 takes a free port, kept as the port.
    int Start(int32_t kind, int32_t port, int32_t maxClients);
    void SetIndex(int32_t slot);
    void Poll();
    void ProcessTCP();
    // One packet from a client. False when the client was dropped (its socket freed).
    bool ProcessClientData(ptSocket* socket, const uint8_t* packet, size_t size, int32_t messageType);
    bool UpgradeWebSocket(ptSocket* socket, const uint8_t* request, size_t size);
    // Takes the socket out of the client list; true when it was a client.
    bool RemoveClient(ptSocket* socket);
    void Free();

    std::unique_ptr<ptSocket> m_listening;
    std::vector<ptSocket*> m_clients;
    int32_t m_index = -1;
    bool m_raw = false;
    int32_t m_kind = 0;
    int32_t m_maxClients = kServerMaxClients;
    int32_t m_clientCount = 0;
    // Set on a debug server, before its first poll; not owned.
    DebugServerLink* m_debugLink = nullptr;

private:
    void Accept();
    // Drops every client whose handshake step has outlasted the connect time-out.
    void DropLateHandshakes();
    // Takes a client out and frees it: its slot, or (a debug server's client) the socket itself.
    void Drop(ptSocket* client);
    void Refuse(ptSocket* client);
    void Disconnect(ptSocket* client);

    // Scratch of each poll: the list as it stood, its handles and their readiness.
    std::vector<ptSocket*> m_pollList;
    std::vector<SocketHandle> m_handles;
    std::vector<uint8_t> m_ready;
};

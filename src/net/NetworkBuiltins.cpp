/*
 * Implements the network_* script functions as thin wrappers that read the script arguments, turn
 * a handle into a socket through the shared socket table, and pass the work to the socket and
 * server code. Several of them hold the table's mutex from the lookup until the operation ends, so
 * the socket pointer is used under the lock it was found under. Failures usually come back to the
 * script as -1, some with an error raised as well. The row table at the end ties script names to
 * functions, and RegisterNetworkFunctions has to run before scripts can reach them.
 */
#include "net/NetworkBuiltins.h"

#include "core/ArgumentGetters.h"
#include "core/Console.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "lib/Buffer.h"
#include "lib/BufferTable.h"
#include "net/NetworkTable.h"
#include "net/Server.h"
#include "net/Socket.h"
#include "platform/Mutex.h"

namespace {

// Bits of the optional fourth argument of network_send_raw; they exclude each other, and any other
// bit is refused.
constexpr int32_t kSendBinary = 1;
constexpr int32_t kSendText = 2;

// The slot's socket, or its server's listening socket (the senders); null for a free slot.
ptSocket* SendingSocket(int32_t handle)
{
    // A slot's own socket wins; a server's slot falls through to the listening socket. That
    // pointer is only lent, since the server keeps ownership of it.
    const SocketTableEntry* entry = SocketTable_Entry(handle);
    if (entry == nullptr || !entry->inUse) return nullptr;
    if (entry->socket != nullptr) return entry->socket;
    return entry->server != nullptr ? entry->server->m_listening.get() : nullptr;
}

// The bytes of a buffer when size fits inside it, else null.
const uint8_t* BufferBytes(int32_t index, int32_t size)
{
    const Buffer_Standard* buffer = GetIBuffer(index);
    // A size equal to the buffer's is accepted: with 16 bytes, 16 passes and 17 gives null. The
    // bytes are counted from the start of the buffer, whatever its current position.
    if (buffer == nullptr || size < 0 || size > buffer->m_size) return nullptr;
    return buffer->m_data;
}

// Takes a free slot, puts a new socket with its receive buffer there, and returns the slot, or -1
// after raising an error. Both callers hold the table mutex around it. Calling Create is left to
// them, because they differ in which types need it at once.
int32_t NewSocket(int32_t type)
{
    if (type == eSocketType_bluetooth) {
        PTError("Error: Bluetooth not yet implemented");
        return -1;
    }
    const int32_t slot = SocketTable_AllocSlot();
    if (slot < 0) {
        PTError("Cannot allocate any more sockets");
        return -1;
    }
    auto* socket = new ptSocket(type);
    socket->AllocReceiveBuffer(kSocketReceiveBufferSize);
    // The socket remembers its slot so that code holding only the pointer, such as ConnectAsync,
    // can still answer with the handle.
    socket->m_index = slot;
    SocketTable_Entry(slot)->socket = socket;
    return slot;
}

TWL_BUILTIN(F_NetworkCreateSocket)
{
    MutexGuard lock(SocketTable_Mutex());
    const int32_t type = PTGetInt32(args, 0);
    const int32_t slot = NewSocket(type);
    // Only datagram types get Create here; for any other type the handle names a socket on which
    // it has not been called yet.
    if (slot >= 0 && (Socket_IsDatagramType(type))) SocketTable_Entry(slot)->socket->Create();
    RValue_MakeReal(result, slot);
}

TWL_BUILTIN(F_NetworkCreateSocketExt)
{
    const int32_t type = PTGetInt32(args, 0);
    const int32_t port = PTGetInt32(args, 1);
    MutexGuard lock(SocketTable_Mutex());
    const int32_t slot = NewSocket(type);
    // The handle, or -1 from a failed allocation, is stored first, so the early returns below
    // already carry the right answer. Only the bind failure has to overwrite it.
    RValue_MakeReal(result, slot);
    if (slot < 0) return;
    ptSocket* socket = SocketTable_Entry(slot)->socket;
    socket->Create();
    // This type keeps its handle without being bound, so the port argument has no effect on it
    // here.
    if (type == 3) return;
    // A socket that was not created or cannot be bound gives its slot back; otherwise every failed
    // attempt would use up one table entry.
    if (socket->m_os == kInvalidSocket || socket->Bind(uint16_t(port)) != 0) {
        FreeSocket(slot);
        RValue_MakeReal(result, -1);
        return;
    }
    // Asks the system for the bound address because port 0 lets it choose a free port: a request
    // for 0 that lands on 50123 stores 50123. If the query fails, the requested port is kept.
    SocketAddress bound;
    socket->m_port = Socket_LocalAddress(socket->m_os, &bound) == 0 ? bound.port : port;
}

TWL_BUILTIN(F_NetworkCreateServer)
{
    // The last flag is all that separates this from the raw variant below.
    RValue_MakeReal(result, Network_CreateServer(PTGetInt32(args, 0), PTGetInt32(args, 1), PTGetInt32(args, 2), false));
}

TWL_BUILTIN(F_NetworkCreateServerRaw)
{
    RValue_MakeReal(result, Network_CreateServer(PTGetInt32(args, 0), PTGetInt32(args, 1), PTGetInt32(args, 2), true));
}

// The socket a connect built-in names, after its checks (errors raised); null when they fail.
ptSocket* ConnectingSocket(int argc, RValue* args)
{
    if (argc != 3) {
        PTError("Illegal argument count");
        return nullptr;
    }
    // Unlike SendingSocket, this refuses a server's slot: a listening socket can send but cannot
    // be the one that connects.
    const SocketTableEntry* entry = SocketTable_Entry(PTGetInt32(args, 0));
    if (entry == nullptr || !entry->inUse || entry->socket == nullptr) {
        PTError("Illegal socket index");
        return nullptr;
    }
    return entry->socket;
}

// Connects without the engine's own protocol; 0 means success. WebSocket types still go through
// Socket_Connect, with its last argument false, while other types have their handshake state
// cleared and call ConnectWrap directly.
int ConnectRaw(ptSocket* socket, const char* host, int32_t port)
{
    if (Socket_IsWebSocketType(socket->m_type)) return Socket_Connect(socket, host, port, false);
    socket->m_handshakeWanted = false;
    socket->m_engineProtocol = false;
    socket->m_connectStart = 0;
    return socket->ConnectWrap(host, port);
}

// Connects with the asynchronous setting on for the call: the handle, or -1.
double ConnectAsync(int argc, RValue* args, bool raw)
{
    MutexGuard lock(SocketTable_Mutex());
    ptSocket* socket = ConnectingSocket(argc, args);
    if (socket == nullptr) return -1;
    const char* host = PTGetString(args, 1);
    const int32_t port = PTGetInt32(args, 2);
    // The setting is global, so the old value is saved and put back whether or not the connect
    // succeeds. F_NetworkSetConfig changes it under the same mutex, so another thread's change
    // cannot fall between the two and be lost.
    const bool before = g_network_async_connect;
    g_network_async_connect = true;
    const int connected = raw ? ConnectRaw(socket, host, port) : Socket_Connect(socket, host, port, true);
    g_network_async_connect = before;
    // The plain connect functions return the connect code itself, but here success becomes the
    // handle: slot 5 gives 5. Slot 0 is a valid handle, so scripts must test for a negative
    // result, not for zero.
    return connected == 0 ? double(socket->m_index) : -1.0;
}

TWL_BUILTIN(F_NetworkConnect)
{
    ptSocket* socket = ConnectingSocket(argc, args);
    RValue_MakeReal(result, -1);
    if (socket == nullptr) return;
    const char* host = PTGetString(args, 1);
    const int32_t port = PTGetInt32(args, 2);
    MutexGuard lock(SocketTable_Mutex());
    RValue_MakeReal(result, Socket_Connect(socket, host, port, true));
}

TWL_BUILTIN(F_NetworkConnectRaw)
{
    MutexGuard lock(SocketTable_Mutex());
    ptSocket* socket = ConnectingSocket(argc, args);
    RValue_MakeReal(result, -1);
    if (socket == nullptr) return;
    RValue_MakeReal(result, ConnectRaw(socket, PTGetString(args, 1), PTGetInt32(args, 2)));
}

TWL_BUILTIN(F_NetworkConnectAsync)
{
    RValue_MakeReal(result, ConnectAsync(argc, args, false));
}

TWL_BUILTIN(F_NetworkConnectRawAsync)
{
    RValue_MakeReal(result, ConnectAsync(argc, args, true));
}

TWL_BUILTIN(F_NetworkSendPacket)
{
    MutexGuard lock(SocketTable_Mutex());
    ptSocket* socket = SendingSocket(PTGetInt32(args, 0));
    const int32_t size = PTGetInt32(args, 2);
    const uint8_t* bytes = BufferBytes(PTGetInt32(args, 1), size);
    // Stays the answer when the slot is free or the size does not fit the buffer.
    RValue_MakeReal(result, -1);
    if (socket == nullptr || bytes == nullptr) return;
    // Packet sending uses Write, or true as the third WebSocket argument, where network_send_raw
    // uses Send, or false.
    if (Socket_IsWebSocketType(socket->m_type))
        RValue_MakeReal(result, socket->SendWebSocketPacket(bytes, size, true, false));
    else
        RValue_MakeReal(result, socket->Write(bytes, size));
}

TWL_BUILTIN(F_NetworkSendRaw)
{
    MutexGuard lock(SocketTable_Mutex());
    const int32_t options = argc > 3 ? PTGetInt32(args, 3) : 0;
    RValue_MakeReal(result, -1);
    // This test is needed beside the next one: 3 has both permitted bits and would pass the mask
    // check, while 4 has neither and is caught there.
    if ((options & (kSendBinary | kSendText)) == (kSendBinary | kSendText)) {
        PTError("network_send_raw() - Invalid combined use of network_send_binary and network_send_text");
        return;
    }
    if ((options & ~(kSendBinary | kSendText)) != 0) {
        PTError("network_send_raw() - Invalid 'options' parameter");
        return;
    }
    ptSocket* socket = SendingSocket(PTGetInt32(args, 0));
    if (socket == nullptr) return;
    // From here options is 0, 1 or 2. The choice between text and binary exists only for WebSocket
    // messages, so other sockets accept just 0.
    if (!Socket_IsWebSocketType(socket->m_type)) {
        if (options == kSendBinary) {
            PTError("network_send_raw() - Invalid use of network_send_binary option with non-WebSocket socket");
            return;
        }
        if (options == kSendText) {
            PTError("network_send_raw() - Invalid use of network_send_text option with non-WebSocket socket");
            return;
        }
    }
    const int32_t size = PTGetInt32(args, 2);
    const uint8_t* bytes = BufferBytes(PTGetInt32(args, 1), size);
    if (bytes == nullptr) return;
    // Options 0 and 1 lead to the same WebSocket call; only 2 asks for text.
    if (Socket_IsWebSocketType(socket->m_type))
        RValue_MakeReal(result, socket->SendWebSocketPacket(bytes, size, false, options == kSendText));
    else
        RValue_MakeReal(result, socket->Send(bytes, size));
}

TWL_BUILTIN(F_NetworkSendBroadcast)
{
    MutexGuard lock(SocketTable_Mutex());
    RValue_MakeReal(result, -1);
    const int32_t index = PTGetInt32(args, 2);
    // Looked up separately from BufferBytes because the default size comes from it, and because a
    // bad buffer raises an error here instead of failing silently.
    const Buffer_Standard* buffer = GetIBuffer(index);
    if (buffer == nullptr) {
        PTError("Illegal Buffer ID");
        return;
    }
    // Registered with three arguments: a call without the size sends the whole buffer.
    const int32_t size = argc > 3 ? PTGetInt32(args, 3) : buffer->m_size;
    ptSocket* socket = SendingSocket(PTGetInt32(args, 0));
    const uint8_t* bytes = BufferBytes(index, size);
    if (socket == nullptr || bytes == nullptr) return;
    const int sent = socket->Broadcast(PTGetInt32(args, 1), bytes, size);
    // Broadcast answers 0 on success, which is turned into the byte count: 32 bytes sent gives 32.
    // Any other code reaches the script unchanged.
    RValue_MakeReal(result, sent == 0 ? size : sent);
}

// Shared body of the two UDP senders, which differ only in framed. The script passes socket, host,
// port, buffer and size; a size that does not fit gives -1 before anything is sent.
void SendUdp(RValue* result, RValue* args, bool framed)
{
    RValue_MakeReal(result, -1);
    const int32_t size = PTGetInt32(args, 4);
    const uint8_t* bytes = BufferBytes(PTGetInt32(args, 3), size);
    if (bytes == nullptr) return;
    RValue_MakeReal(
        result, Network_SendUDP(PTGetInt32(args, 0), PTGetString(args, 1), PTGetInt32(args, 2), bytes, size, framed));
}

TWL_BUILTIN(F_NetworkSendUdp)
{
    SendUdp(result, args, true);
}

TWL_BUILTIN(F_NetworkSendUdpRaw)
{
    SendUdp(result, args, false);
}

TWL_BUILTIN(F_NetworkResolve)
{
    char text[16];
    Socket_ResolveToText(PTGetString(args, 0), text);
    RValue_MakeString(result, text);
}

TWL_BUILTIN(F_NetworkDestroy)
{
    FreeSocket(PTGetInt32(args, 0));
}

TWL_BUILTIN(F_NetworkSetTimeout)
{
    RValue_MakeReal(result, 0);
    const int32_t handle = PTGetInt32(args, 0);
    // Handles outside the table answer 0 without waiting for the mutex; a free slot gives 0 as
    // well.
    if (handle < 0 || handle >= kSocketTableSize) return;
    MutexGuard lock(SocketTable_Mutex());
    ptSocket* socket = SendingSocket(handle);
    if (socket != nullptr) RValue_MakeReal(result, socket->SetTimeouts(PTGetInt32(args, 1), PTGetInt32(args, 2)));
}

TWL_BUILTIN(F_NetworkSetConfig)
{
    MutexGuard lock(SocketTable_Mutex());
    RValue_MakeReal(result, 0);
    const int32_t option = argc > 0 ? PTGetInt32(args, 0) : -1;
    // The second argument is a handle only for options 2 to 5. Option 0 takes the same number as
    // the timeout, so (0, 5000) stores 5000, and option 1 reads it again as a boolean. The entry
    // looked up below is not used for those two.
    const int32_t handle = argc > 1 ? PTGetInt32(args, 1) : -1;
    const SocketTableEntry* entry = SocketTable_Entry(handle);
    const bool isServer = entry != nullptr && entry->inUse && entry->server != nullptr;
    ptSocket* socket = entry != nullptr && entry->inUse ? entry->socket : nullptr;
    switch (option) {
    case 0:
        g_network_connect_timeout = handle;
        return;
    case 1:
        g_network_async_connect = argc > 1 && PTGetBool(args, 1);
        return;
    case 2:
    case 3:
        // Servers are tested before the missing-socket case so that the script gets the specific
        // error; a free slot just gives -1.
        if (isServer) {
            PTError(option == 2 ? "unable to enable reliable UDP on a server it must be a socket"
                                : "unable to disable reliable UDP on a server it must be a socket");
            RValue_MakeReal(result, -1);
            return;
        }
        if (socket == nullptr) {
            RValue_MakeReal(result, -1);
            return;
        }
        // Both options share the checks above: 2 turns the flag on, 3 turns it off, and the result
        // stays 0.
        socket->m_reliableUdp = option == 2;
        return;
    case 4: {
        // Servers are allowed here, unlike in the neighbouring options: the setting then applies
        // to the listening socket.
        ptSocket* target = SendingSocket(handle);
        RValue_MakeReal(result, target != nullptr ? target->SetAbortiveClose() : -1);
        return;
    }
    case 5:
        if (isServer) {
            PTError("unable to set WS Protocol on a server it must be a socket");
            RValue_MakeReal(result, -1);
            return;
        }
        if (socket == nullptr) {
            RValue_MakeReal(result, -1);
            return;
        }
        socket->m_subProtocol = argc > 2 ? PTGetString(args, 2) : "";
        return;
    default:
        PTError("network_set_config : unknown parameter");
        RValue_MakeReal(result, -1);
        return;
    }
}

// The first number is the argument count, with -1 for a variable one, which is why
// F_NetworkSetConfig tests argc before each read. Functions with optional extra arguments are
// listed with their required count and test argc too.
const BuiltinFunctionRow kNetworkFunctions[] = {
    {"network_create_socket", F_NetworkCreateSocket, 1, 0},
    {"network_create_socket_ext", F_NetworkCreateSocketExt, 2, 0},
    {"network_create_server", F_NetworkCreateServer, 3, 0},
    {"network_create_server_raw", F_NetworkCreateServerRaw, 3, 0},
    {"network_connect", F_NetworkConnect, 3, 0},
    {"network_connect_raw", F_NetworkConnectRaw, 3, 0},
    {"network_connect_async", F_NetworkConnectAsync, 3, 0},
    {"network_connect_raw_async", F_NetworkConnectRawAsync, 3, 0},
    {"network_send_packet", F_NetworkSendPacket, 3, 0},
    {"network_send_raw", F_NetworkSendRaw, 3, 0},
    {"network_send_broadcast", F_NetworkSendBroadcast, 3, 0},
    {"network_send_udp", F_NetworkSendUdp, 5, 0},
    {"network_send_udp_raw", F_NetworkSendUdpRaw, 5, 0},
    {"network_resolve", F_NetworkResolve, 1, 0},
    {"network_destroy", F_NetworkDestroy, 1, 0},
    {"network_set_timeout", F_NetworkSetTimeout, 3, 0},
    {"network_set_config", F_NetworkSetConfig, -1, 0},
};

} // namespace

void RegisterNetworkFunctions()
{
    Function_AddTable(kNetworkFunctions);
}

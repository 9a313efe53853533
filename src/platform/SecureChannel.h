#pragma once
// SecureChannel: TLS 1.2 or later on the client side of a connected, non-blocking stream socket.
// The peer's certificate is always verified, against the system's trust store (which
// SSL_CERT_FILE and SSL_CERT_DIR may point elsewhere) and for the host name or IP address
// connected to, which also goes out as SNI; nothing turns the checks off. The TLS library is
// opened on the first channel, not with the program.
//
// Reads and writes never block: a call the socket cannot serve yet answers 0 and is repeated
// later (the library's WANT_READ and WANT_WRITE).

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Socket.h"

class SecureChannel {
public:
    virtual ~SecureChannel() = default;
    // 1 the handshake is done and the peer verified, 0 it waits on the socket, -1 failed (the
    // reason in Error()).
    virtual int Handshake() = 0;
    // Bytes read, 0 none yet, -1 closed by the peer or failed.
    virtual int32_t Read(void* data, int32_t size) = 0;
    // Bytes taken (possibly fewer than asked, 0 when the socket is full), -1 failed.
    virtual int32_t Write(const void* data, int32_t size) = 0;
    virtual const std::string& Error() const = 0;
};

// A channel for the socket (not taken over: the caller closes it after the channel), verifying
// the peer as host. Null, with the reason in *error, when the TLS library cannot be opened or
// set up.
std::unique_ptr<SecureChannel> SecureChannel_Open(SocketHandle socket, const std::string& host, std::string* error);

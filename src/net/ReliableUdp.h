#pragma once
// ReliableUdp: the reliable layer a UDP socket can be switched to (network_set_config 2). Each
// framed send becomes one datagram with a 12-byte header (checksum, type, sequence) kept until
// its receiver acknowledges it and resent while it is not; each datagram received is checked,
// duplicates are dropped, and acknowledgements go back in batches once a second.
//
// Wire format, words little-endian: u32 checksum of bytes 4 to the end (CRC32_Buffer), u8 type
// (0 plain, payload from byte 8; 1 reliable, payload from byte 12; 2 acknowledgements, u32
// sequence numbers from byte 12), three zero bytes, u32 sequence (types 1 and 2).
//
// Invariants: sequence numbers come from one process-wide counter starting at 1; a socket has at
// most kReliablePendingCap unacknowledged datagrams and kReliablePeerCap peers; acknowledgement
// batches are sent once and never acknowledged, so idle peers fall silent; a duplicate is
// acknowledged again but never delivered twice. Main thread, under "SocketMutex".

#include <cstddef>
#include <cstdint>

constexpr size_t kReliableHeaderSize = 12;
constexpr size_t kReliablePendingCap = 4096;
constexpr size_t kReliablePeerCap = 256;
// Sequences remembered per peer to recognise a resend whose acknowledgement was lost.
constexpr size_t kReliableHistory = 4096;
// Acknowledgements waiting before a batch goes out at once.
constexpr size_t kReliableAckBatch = 254;

constexpr uint8_t kReliablePlain = 0;
constexpr uint8_t kReliableData = 1;
constexpr uint8_t kReliableAcks = 2;

// A framed send on a socket with the layer on: the payload's bytes, or -4 when 12 or fewer
// bytes went out, or the send's negative result. The datagram stays pending whatever the send
// answered, so it goes out again later.
int32_t ReliableUdp_Send(int32_t handle, const char* host, int32_t port, const uint8_t* data, int32_t size);

// A datagram the socket received: its payload inside the datagram, or null when nothing is to be
// delivered (a bad checksum or type, a duplicate, an acknowledgement batch).
const uint8_t* ParseReliableUdpPacket(int32_t handle, const uint8_t* datagram, size_t length, const char* address,
                                      int32_t port);

// The per-frame work: acknowledgement batches for peers last answered over a second ago, then at
// most one resend for the whole process, of the oldest datagram sent over three seconds ago.
void ReliableUdp_Poll();

// A socket is gone: its pending datagrams and its peers go with it.
void ReliableUdp_ForgetSocket(int32_t handle);

// Everything dropped and the sequence counter back at 1 (a fresh process, for tests and fuzzing).
void ReliableUdp_Reset();

size_t ReliableUdp_PendingCount(int32_t handle);
size_t ReliableUdp_PeerCount(int32_t handle);

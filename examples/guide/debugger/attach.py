#!/usr/bin/env python3
"""A debugger of the guide (docs/guide/debugger.md): attaches to a game the debug host plays, on
the port the host names ("debug host port <n>" on its output), through the link's handshake; then
pauses the game, reads its status, resumes it, reads the status again and sends quit, which
closes the debug server (the game plays on).
usage: attach.py <port>"""
import socket
import struct
import sys

MAGIC, HEADER = 0xBE11C0DE, 44
STATUS, PAUSE, RESUME, QUIT = 1, 3, 4, 20


def read(peer, size):
    data = b""
    while len(data) < size:
        more = peer.recv(size - len(data))
        if not more:
            sys.exit("debugger: the game closed the link")
        data += more
    return data


def request(peer, command, args=b""):
    """A request: the magic, the header's size, the whole size, the command, its arguments."""
    peer.sendall(struct.pack("<IIII", MAGIC, HEADER, 16 + len(args), command) + args)


def answer(peer, command):
    """An answer: the magic and its whole size, then the command and what it carries."""
    magic, size = struct.unpack("<II", read(peer, 8))
    body = read(peer, size - 8)
    if magic != MAGIC or struct.unpack_from("<I", body)[0] != command:
        sys.exit("debugger: an answer to another request")
    return body[4:]


def paused(peer):
    request(peer, STATUS, struct.pack("<Ii", 9, 0))
    return struct.unpack_from("<I", answer(peer, STATUS))[0]


peer = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=20)
greeting = read(peer, 18)
if not greeting.startswith(b"TWL:NET:HELLO"):
    sys.exit("debugger: no greeting")
peer.sendall(struct.pack("<IIII", 0x414C5754, 0x52574E53, 16, 0))  # "TWLA", "SNWR", 16, 0
confirm = read(peer, 12)
print("debugger: attached, the game confirms with", confirm[:8].decode())
request(peer, PAUSE)
print("debugger: paused:", paused(peer))
request(peer, RESUME)
print("debugger: paused after the resume:", paused(peer))
request(peer, QUIT)
print("debugger: sent quit: the debug server closes")

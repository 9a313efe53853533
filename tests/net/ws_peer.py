# The WebSocket peer of the network fixture games' test, on Debian's python3-websockets: an
# implementation of the protocol independent of the runner's. Against the server game's framed
# WebSocket server it plays the runner's handshake inside binary messages and sends one framed
# packet; against the raw one a text and a binary message; each echo is printed. Its last message,
# "quit", ends the server game.
# usage: python3 ws_peer.py <framed port> <raw port>
import asyncio
import struct
import sys

import websockets

MAGIC, HEADER = 0xDEADC0DE, 12
GREETING = b"TWL:NET:HELLO:v01\0"
ANSWER = struct.pack("<IIII", 0x414C5754, 0x52574E53, 16, 0)
CONFIRM = struct.pack("<III", 0x434C5754, 0x49464E4F, 12)
WAIT = 60


def kind(message):
    return "text" if isinstance(message, str) else "binary"


async def receive(socket):
    return await asyncio.wait_for(socket.recv(), WAIT)


async def framed(port):
    async with websockets.connect(f"ws://127.0.0.1:{port}/", open_timeout=WAIT) as socket:
        greeting = await receive(socket)
        print("framed: the greeting", "as expected" if greeting == GREETING else repr(greeting), kind(greeting))
        await socket.send(ANSWER)
        confirm = await receive(socket)
        print("framed: the confirmation", "as expected" if confirm == CONFIRM else repr(confirm), kind(confirm))
        payload = b"hello ws framed"
        await socket.send(struct.pack("<III", MAGIC, HEADER, len(payload)) + payload)
        echo = await receive(socket)
        header = struct.unpack("<III", echo[:HEADER]) if len(echo) >= HEADER else None
        print("framed: echo of", len(echo), "bytes,", kind(echo), "header",
              "as expected" if header == (MAGIC, HEADER, len(payload)) else repr(header), "payload", echo[HEADER:])


async def raw(port):
    async with websockets.connect(f"ws://127.0.0.1:{port}/", open_timeout=WAIT) as socket:
        for message in ("hello ws text", b"hello ws binary"):
            await socket.send(message)
            echo = await receive(socket)
            print("raw: sent", kind(message), "echo", kind(echo), repr(echo))
        await socket.send("quit")


async def main():
    await framed(int(sys.argv[1]))
    await raw(int(sys.argv[2]))


asyncio.run(main())

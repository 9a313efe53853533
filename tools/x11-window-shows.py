#!/usr/bin/env python3
"""Waits until an X11 window shows a picture like the expected one, compared loosely.

usage: x11-window-shows.py <window id> <seconds> <expected.png> [<other.png> ...]

The window's pixels are read with XGetImage (libX11 through ctypes, as x11-close-window.py does)
every half second. A reading matches when its mean difference per channel from the expected image
is at most MATCH and it is nearer to the expected image than to each other one given, so a
picture that is merely dark, or another screen of the same game, does not pass. Exits 0 on the
first match, 1 when none came within the seconds (the last differences are printed). The PNGs are
8-bit RGB or RGBA, not interlaced, of the window's size.
"""
import ctypes
import ctypes.util
import struct
import sys
import time
import zlib

# Mean difference per channel (0-255) that still counts as the same picture: the rendering's own
# noise and a cursor drawn elsewhere stay far below it; the game's other screens lie far above.
MATCH = 12.0
# Every STRIDE-th pixel of every STRIDE-th row is compared.
STRIDE = 2


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG file")
    pos, idat, header = 8, [], None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    if header is None:
        sys.exit(f"{path}: no header")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        sys.exit(f"{path}: only 8-bit RGB or RGBA PNGs without interlacing are read")
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows, previous, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        if kind == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 0xFF
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + previous[i]) & 0xFF
        elif kind == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + previous[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                a = line[i - channels] if i >= channels else 0
                b = previous[i]
                c = previous[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        elif kind != 0:
            sys.exit(f"{path}: unknown row filter {kind}")
        rows.append(bytes(line))
        previous = line
    return width, height, [[tuple(row[x * channels:x * channels + 3]) for x in range(0, width, STRIDE)]
                           for row in rows[::STRIDE]]


class XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage, as far as the colour masks.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


def shift_of(mask):
    shift = 0
    while mask and not mask & 1:
        mask >>= 1
        shift += 1
    return shift


def read_window(x11, display, window):
    root, x, y = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
    width, height, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
    if not x11.XGetGeometry(display, window, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                            ctypes.byref(width), ctypes.byref(height), ctypes.byref(border), ctypes.byref(depth)):
        return None
    image = x11.XGetImage(display, window, 0, 0, width.value, height.value, ctypes.c_ulong(~0).value, 2)
    if not image:
        return None
    im = image.contents
    if im.bits_per_pixel != 32 or im.byte_order != 0:
        sys.exit(f"the window's image has {im.bits_per_pixel} bits a pixel (byte order {im.byte_order}); "
                 "only 32, least significant byte first, is read")
    data = ctypes.string_at(im.data, im.bytes_per_line * im.height)
    shifts = [shift_of(im.red_mask), shift_of(im.green_mask), shift_of(im.blue_mask)]
    rows = []
    for row in range(0, im.height, STRIDE):
        words = struct.unpack_from(f"<{im.width}I", data, row * im.bytes_per_line)
        rows.append([tuple((words[col] >> s) & 0xFF for s in shifts) for col in range(0, im.width, STRIDE)])
    x11.XFree(ctypes.c_void_p(im.data))
    return im.width, im.height, rows


def mean_difference(a, b):
    total, count = 0, 0
    for row_a, row_b in zip(a, b):
        for pa, pb in zip(row_a, row_b):
            total += abs(pa[0] - pb[0]) + abs(pa[1] - pb[1]) + abs(pa[2] - pb[2])
            count += 3
    return total / count if count else float("inf")


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    window, seconds = int(sys.argv[1], 0), float(sys.argv[2])
    expected, others = sys.argv[3], sys.argv[4:]
    pictures = {path: read_png(path) for path in [expected] + others}
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
    x11.XGetImage.restype = ctypes.POINTER(XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                              ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XFree.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("cannot open the display")
    deadline, report = time.monotonic() + seconds, "the window could not be read"
    while True:
        shown = read_window(x11, display, window)
        if shown is not None:
            width, height, rows = shown
            differences = {}
            for path, (w, h, picture) in pictures.items():
                differences[path] = mean_difference(rows, picture) if (w, h) == (width, height) else float("inf")
            nearest = min(differences, key=differences.get)
            report = ", ".join(f"{path} {difference:.1f}" for path, difference in differences.items())
            if nearest == expected and differences[expected] <= MATCH:
                print(f"the window shows {expected} (mean differences per channel: {report})")
                return 0
        if time.monotonic() >= deadline:
            print(f"the window never showed {expected}: mean differences per channel: {report}")
            return 1
        time.sleep(0.5)


if __name__ == "__main__":
    sys.exit(main())

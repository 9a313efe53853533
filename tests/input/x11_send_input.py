#!/usr/bin/env python3
"""Plays a player at an X11 window through the X server's test extension (XTest): once the game
has left the marker "ready.txt" in the marker folder, focuses the window, moves the pointer to
(x, y) in it, holds the left button until the game leaves the marker "pressed.txt" there,
releases it and waits for "released.txt", then holds
the "a" key until "key.txt" appears and releases it. Waiting for the game's markers, not for a
time, keeps each press visible to at least one frame however slowly the game runs, and keeps the
release and the key in separate frames: within one step the key events come before the mouse
events, so a release and a key seen by the same frame would be logged key first.

usage: x11_send_input.py <window id> <x> <y> <marker folder>
Uses libX11 and libXtst through ctypes, so nothing beyond the X client libraries is needed.
"""
import ctypes
import ctypes.util
import os
import sys
import time

MARKER_TIMEOUT_SECONDS = 30


def load(name, fallback):
    return ctypes.CDLL(ctypes.util.find_library(name) or fallback)


def wait_for(path):
    deadline = time.monotonic() + MARKER_TIMEOUT_SECONDS
    while not os.path.exists(path):
        if time.monotonic() > deadline:
            sys.exit(f"the game never left {path}")
        time.sleep(0.05)


def main():
    window, x, y, markers = int(sys.argv[1], 0), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    x11 = load("X11", "libX11.so.6")
    xtst = load("Xtst", "libXtst.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                          ctypes.c_int, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                          ctypes.POINTER(ctypes.c_ulong)]
    x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
    x11.XStringToKeysym.restype = ctypes.c_ulong
    x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
    x11.XKeysymToKeycode.restype = ctypes.c_ubyte
    x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
    xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

    # The game says when its frames run: a press queued before then can be cleared by the run's
    # start and never be seen.
    wait_for(os.path.join(markers, "ready.txt"))
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("no X display")
    root = x11.XDefaultRootWindow(display)
    rx, ry, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
    x11.XTranslateCoordinates(display, window, root, x, y, ctypes.byref(rx), ctypes.byref(ry), ctypes.byref(child))
    revert_to_parent, current_time = 2, 0
    x11.XSetInputFocus(display, window, revert_to_parent, current_time)
    xtst.XTestFakeMotionEvent(display, -1, rx.value, ry.value, current_time)
    x11.XSync(display, 0)

    left_button = 1
    xtst.XTestFakeButtonEvent(display, left_button, 1, current_time)
    x11.XFlush(display)
    wait_for(os.path.join(markers, "pressed.txt"))
    xtst.XTestFakeButtonEvent(display, left_button, 0, current_time)
    x11.XFlush(display)
    wait_for(os.path.join(markers, "released.txt"))

    key_a = x11.XKeysymToKeycode(display, x11.XStringToKeysym(b"a"))
    xtst.XTestFakeKeyEvent(display, key_a, 1, current_time)
    x11.XFlush(display)
    wait_for(os.path.join(markers, "key.txt"))
    xtst.XTestFakeKeyEvent(display, key_a, 0, current_time)
    x11.XFlush(display)
    x11.XCloseDisplay(display)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Plays the game's first moments at its X11 window as a player would, through the X server's test
extension (XTest) and pointer warps, and reads the answers from the window's pixels.

usage: x11-play-game.py [--quit] <window id> <title.png> <game-room.png> <loss.png>

1. Waits for the title room (x11-window-shows.py's comparison with the end-to-end test's
   references), presses Space to leave it and waits for the game room.
2. Before any mouse press: warps the pointer level with the crossbow, then below it, then level
   again, as automation and remote-control tools move it (no motion of the device); then the same
   with the device's motion. The crossbow aims at the cursor, so the picture around it must change
   with the first move and come back with the second, each time.
3. The focus goes to another window and comes back, with no key or button pressed: the game's
   input library, which stops following the mouse in the frame after the window lost the focus,
   must follow it again from the window's focus alone.
4. Alt+Enter to fullscreen and Alt+Enter back, each waited for in the window's size.
5. Clicks the scorpion shop button (room (160, 20), which the window shows 1:1) and moves the
   pointer over a free cell of the placement grid: the bought tower, following the cursor, must be
   drawn there.
6. A right click pressed and released at once, as xdotool click 3 sends it (both within one of
   the game's frames): the tower is refunded, so the cell shows no tower again.

With --quit only step 1 runs, then one Escape pressed and released at once: the game must end
itself (the caller waits for the runner's exit).

Exits 0 when every step passes; otherwise 1 with the step that failed and the differences measured.
Uses libX11 and libXtst through ctypes, so nothing beyond the X client libraries is needed.
"""
import ctypes
import ctypes.util
import importlib.util
import os
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("x11_window_shows", os.path.join(here, "x11-window-shows.py"))
shows = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(shows)

# The room is 640 x 360 and the window shows it 1:1 when windowed.
ROOM = (640, 360)
# The crossbow's grip is at (24, 200); the box holds its sweep from 45 degrees up to 45 down.
CROSSBOW_BOX = (0, 165, 72, 236)
LEVEL = (400, 200)  # the crossbow aims straight right
BELOW = (100, 350)  # it aims 45 degrees down
SCORPION_BUTTON = (160, 20)
# A free cell of the placement grid (column 1, row 3) and its box; enemies reach it only after a
# long walk and no shot crosses it.
FREE_CELL = (120, 320)
CELL_BOX = (84, 284, 156, 356)
# Mean difference per channel (0-255) between two readings of a box: a rotated crossbow or a tower
# drawn on grass lies far above CHANGED, the same picture read twice far below SAME.
CHANGED = 3.0
SAME = 1.0
SETTLE_SECONDS = 0.6
STEP_TIMEOUT_SECONDS = 20


class Player:
    def __init__(self, window):
        self.window = window
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        x11, xtst = self.x11, self.xtst
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                              ctypes.c_int, ctypes.POINTER(ctypes.c_int),
                                              ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong)]
        x11.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
        x11.XGetImage.restype = ctypes.POINTER(shows.XImage)
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XFree.argtypes = [ctypes.c_void_p]
        x11.XStringToKeysym.restype = ctypes.c_ulong
        x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
        x11.XCreateSimpleWindow.restype = ctypes.c_ulong
        x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                            ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
        x11.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x11.XWarpPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_int, ctypes.c_int]
        xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                              ctypes.c_ulong]
        xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = x11.XOpenDisplay(None)
        if not self.display:
            sys.exit("x11-play-game: no X display")
        self.root = x11.XDefaultRootWindow(self.display)

    def size(self):
        root, x, y = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
        w, h, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        self.x11.XGetGeometry(self.display, self.window, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                              ctypes.byref(w), ctypes.byref(h), ctypes.byref(border), ctypes.byref(depth))
        return w.value, h.value

    def move(self, point):
        rx, ry, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        self.x11.XTranslateCoordinates(self.display, self.window, self.root, point[0], point[1], ctypes.byref(rx),
                                       ctypes.byref(ry), ctypes.byref(child))
        self.xtst.XTestFakeMotionEvent(self.display, -1, rx.value, ry.value, 0)
        self.x11.XSync(self.display, 0)

    def warp(self, point):
        # The server puts the pointer there at once, as xdotool mousemove does: no device moves.
        self.x11.XWarpPointer(self.display, 0, self.window, 0, 0, 0, 0, point[0], point[1])
        self.x11.XSync(self.display, 0)

    def key(self, name, down):
        code = self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(name.encode()))
        self.xtst.XTestFakeKeyEvent(self.display, code, 1 if down else 0, 0)
        self.x11.XSync(self.display, 0)

    def tap(self, name):
        # Held over a few frames, so that the game's step sees it down.
        self.key(name, True)
        time.sleep(0.15)
        self.key(name, False)

    def quick_tap(self, name):
        # Down and up at once, both reaching the game within one of its frames.
        code = self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(name.encode()))
        self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        self.xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.x11.XSync(self.display, 0)

    def alt_enter(self):
        self.key("Alt_L", True)
        self.tap("Return")
        self.key("Alt_L", False)

    def click(self):
        self.xtst.XTestFakeButtonEvent(self.display, 1, 1, 0)
        self.x11.XSync(self.display, 0)
        time.sleep(0.15)
        self.xtst.XTestFakeButtonEvent(self.display, 1, 0, 0)
        self.x11.XSync(self.display, 0)

    def quick_click(self, button):
        # Pressed and released at once, as xdotool click sends a click.
        self.xtst.XTestFakeButtonEvent(self.display, button, 1, 0)
        self.xtst.XTestFakeButtonEvent(self.display, button, 0, 0)
        self.x11.XSync(self.display, 0)

    def focus(self, window):
        revert_to_parent, current_time = 2, 0
        self.x11.XSetInputFocus(self.display, window, revert_to_parent, current_time)
        self.x11.XSync(self.display, 0)

    def away_and_back(self):
        # Another program's window takes the focus for a while, as a click on it or Alt+Tab would.
        other = self.x11.XCreateSimpleWindow(self.display, self.root, 0, 0, 200, 100, 0, 0, 0xFFFFFF)
        self.x11.XMapWindow(self.display, other)
        self.x11.XSync(self.display, 0)
        time.sleep(SETTLE_SECONDS)
        self.focus(other)
        time.sleep(SETTLE_SECONDS)
        self.focus(self.window)
        time.sleep(SETTLE_SECONDS)
        self.x11.XDestroyWindow(self.display, other)
        self.x11.XSync(self.display, 0)

    def read_box(self, box):
        shown = shows.read_window(self.x11, self.display, self.window)
        if shown is None:
            sys.exit("x11-play-game: the window could not be read")
        _, _, rows = shown
        s = shows.STRIDE
        return [row[box[0] // s:box[2] // s] for row in rows[box[1] // s:box[3] // s]]

    def wait_for(self, what, test):
        deadline = time.monotonic() + STEP_TIMEOUT_SECONDS
        while not test():
            if time.monotonic() > deadline:
                fail(f"{what} within {STEP_TIMEOUT_SECONDS} seconds")
            time.sleep(0.1)


def fail(message):
    print(f"x11-play-game: failed: {message}")
    sys.exit(1)


def wait_for_picture(window, expected, others):
    status = os.spawnv(os.P_WAIT, sys.executable,
                       [sys.executable, os.path.join(here, "x11-window-shows.py"), hex(window), "60", expected] + others)
    if status != 0:
        fail(f"the window never showed {expected}")


def check_crossbow(player, when, move=None):
    move = move or player.move
    move(LEVEL)
    time.sleep(SETTLE_SECONDS)
    level = player.read_box(CROSSBOW_BOX)
    move(BELOW)
    time.sleep(SETTLE_SECONDS)
    below = player.read_box(CROSSBOW_BOX)
    move(LEVEL)
    time.sleep(SETTLE_SECONDS)
    level_again = player.read_box(CROSSBOW_BOX)
    turned = shows.mean_difference(level, below)
    back = shows.mean_difference(level, level_again)
    print(f"crossbow {when}: level to below {turned:.1f}, level to level again {back:.1f}")
    if turned < CHANGED or back > SAME:
        fail(f"the crossbow did not follow the cursor {when}")


def main():
    args = sys.argv[1:]
    quit_only = args[:1] == ["--quit"]
    if quit_only:
        args = args[1:]
    if len(args) != 4:
        sys.exit(__doc__)
    window, title, room, loss = int(args[0], 0), args[1], args[2], args[3]
    player = Player(window)

    wait_for_picture(window, title, [room, loss])
    player.tap("space")
    wait_for_picture(window, room, [title, loss])
    if quit_only:
        time.sleep(SETTLE_SECONDS)
        player.quick_tap("Escape")
        print("x11-play-game: Escape tapped in the game room")
        return 0

    # Before any mouse press, the crossbow follows the cursor, warped or moved; and again once the
    # window has its focus back.
    check_crossbow(player, "warped, before the first mouse press", player.warp)
    check_crossbow(player, "before the first mouse press")
    player.away_and_back()
    check_crossbow(player, "after the focus went away and came back")

    # Fullscreen and back.
    player.alt_enter()
    player.wait_for("no fullscreen", lambda: player.size() != ROOM)
    print(f"fullscreen: {player.size()[0]} x {player.size()[1]}")
    time.sleep(SETTLE_SECONDS)
    player.alt_enter()
    player.wait_for("no window again", lambda: player.size() == ROOM)
    time.sleep(SETTLE_SECONDS)

    # The scorpion bought where its button is drawn, then carried over a free cell.
    player.move(FREE_CELL)
    time.sleep(SETTLE_SECONDS)
    empty = player.read_box(CELL_BOX)
    player.move(SCORPION_BUTTON)
    time.sleep(SETTLE_SECONDS)
    player.click()
    time.sleep(SETTLE_SECONDS)
    player.move(FREE_CELL)
    time.sleep(SETTLE_SECONDS)
    carried = player.read_box(CELL_BOX)
    placed = shows.mean_difference(empty, carried)
    print(f"shop: the free cell before and after the click on the scorpion button {placed:.1f}")
    if placed < CHANGED:
        fail("after fullscreen and back, the click on the scorpion button bought no tower")

    # A click shorter than a frame is a click: the right button refunds the tower carried.
    player.quick_click(3)
    time.sleep(SETTLE_SECONDS)
    refunded = player.read_box(CELL_BOX)
    gone, left = shows.mean_difference(carried, refunded), shows.mean_difference(empty, refunded)
    print(f"refund: the cell after a right click shorter than a frame against the carried tower {gone:.1f}, "
          f"against the empty cell {left:.1f}")
    if gone < CHANGED or left > CHANGED:
        fail("a right click pressed and released at once did not refund the tower")
    print("x11-play-game: the crossbow followed the cursor, warped or moved, after fullscreen and back the shop sold a "
          "scorpion, and a quick right click refunded it")
    return 0


if __name__ == "__main__":
    sys.exit(main())

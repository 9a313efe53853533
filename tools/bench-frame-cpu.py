#!/usr/bin/env python3
"""Process CPU per frame of a paced game, beside the plain C++/SDL/GL frame floor.

Plays games of N instances whose Step event walks them (bench/frame_game, the release preset's
bench_frame_game program: the runner's entry with that game's compiled code) paced at 60 frames a
second on SDL's offscreen video driver, and runs the floor program (built here from the source
given, with the same N and its window mode 2: an off-screen framebuffer drawn to the window as one
quad) in turn with them: runner, floor, runner, floor ... so both see the same machine load.

The runner's process CPU is the sum over its threads of the time on a processor
(/proc/<pid>/task/*/schedstat, nanoseconds) between two readings WARMUP and WARMUP + SECONDS into
the run, divided by the frames in that window (its length over the mean frame interval of the
"Frames:" line the runner logs at exit). The floor reports its own (CLOCK_PROCESS_CPUTIME_ID over
the same number of frames). Prints min / median / max of each and of the per-round ratio, the
machine's load, and with --threads the runner's CPU by thread name in the last round.

With --before, another bench_frame_game program (a build from before a change, with the same
game code) runs in the same rounds, after the runner and before the floor.

usage: tools/bench-frame-cpu.py --floor FRAMEFLOOR.cpp [--build build/release] [--rounds 5]
                                [--seconds 5] [--warmup 2] [--instances 0,1000] [--threads]
                                [--before PROGRAM]
"""
import argparse
import collections
import json
import os
import re
import shlex
import signal
import statistics
import subprocess
import sys
import tempfile
import time

RATE = 60
ROOM_W, ROOM_H = 640, 360


def task_times(pid):
    """Nanoseconds on a processor by thread id, with each thread's name."""
    times = {}
    base = f'/proc/{pid}/task'
    for tid in os.listdir(base):
        try:
            with open(f'{base}/{tid}/schedstat') as f:
                ns = int(f.read().split()[0])
            with open(f'{base}/{tid}/comm') as f:
                name = f.read().strip()
        except (OSError, ValueError, IndexError):
            continue  # a thread that ended between the listing and the read
        times[tid] = (name, ns)
    return times


def write_game(folder, instances):
    os.makedirs(folder, exist_ok=True)
    placed = [{'x': (i * 7) % ROOM_W, 'y': (i * 13) % ROOM_H, 'objectIndex': 0, 'id': 100001 + i}
              for i in range(instances)]
    game = {
        'name': 'frame_game',
        'displayName': 'Frame Game',
        'majorVersion': 2,
        'gameSpeed': RATE,
        'window': {'width': ROOM_W, 'height': ROOM_H},
        'objects': [{'name': 'obj_walker',
                     'events': [{'type': 0, 'code': 'twl_Object_obj_walker_Create_0'},
                                {'type': 3, 'subtype': 0, 'code': 'twl_Object_obj_walker_Step_0'}]}],
        'rooms': [{'name': 'rm_field', 'width': ROOM_W, 'height': ROOM_H, 'instances': placed}],
    }
    with open(os.path.join(folder, 'game.json'), 'w') as f:
        json.dump(game, f)


def environment():
    env = dict(os.environ)
    env['SDL_VIDEODRIVER'] = 'offscreen'
    env['SDL_AUDIODRIVER'] = 'dummy'
    return env


def run_runner(program, data, work, warmup, seconds):
    log = os.path.join(work, 'run.log')
    if os.path.exists(log):
        os.remove(log)
    process = subprocess.Popen([program, '-game', data, '-debugoutput', log], env=environment(),
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    time.sleep(warmup)
    t0, before = time.monotonic(), task_times(process.pid)
    time.sleep(seconds)
    t1, after = time.monotonic(), task_times(process.pid)
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=20)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        raise SystemExit('the runner did not stop on SIGTERM')
    with open(log, errors='replace') as f:
        text = f.read()
    match = re.search(r'^Frames: \d+; interval mean ([0-9.]+) ms', text, re.M)
    if not match:
        raise SystemExit('the runner logged no "Frames:" line:\n' + text[-2000:])
    interval_ms = float(match.group(1))
    frames = (t1 - t0) * 1000.0 / interval_ms
    by_name = collections.Counter()
    total = 0
    for tid, (name, ns) in after.items():
        spent = ns - before.get(tid, (name, 0))[1]
        by_name[name] += spent
        total += spent
    main = after[str(process.pid)][1] - before[str(process.pid)][1]
    return {'cpu': total / 1e6 / frames, 'main': main / 1e6 / frames, 'fps': 1000.0 / interval_ms,
            'threads': {name: ns / 1e6 / frames for name, ns in by_name.items()}}


def run_floor(program, instances, warmup, seconds):
    env = environment()
    env['FRAME_WARMUP'] = str(int(warmup * RATE))
    env['FRAME_MEASURE'] = str(int(seconds * RATE))
    result = subprocess.run([program, str(instances), '1', '2'], env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, timeout=120)
    match = re.search(r'cpu_ms_per_frame=([0-9.]+) main_cpu_ms_per_frame=([0-9.]+) fps=([0-9.]+)',
                      result.stderr)
    if not match:
        raise SystemExit('the floor printed no result line:\n' + result.stderr[-2000:])
    return {'cpu': float(match.group(1)), 'main': float(match.group(2)), 'fps': float(match.group(3))}


def spread(values):
    return f'{min(values):8.3f} {statistics.median(values):8.3f} {max(values):8.3f}'


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--floor', required=True, help='the frame floor program\'s C++ source')
    parser.add_argument('--build', default=os.path.join(root, 'build', 'release'))
    parser.add_argument('--rounds', type=int, default=5)
    parser.add_argument('--seconds', type=float, default=5.0)
    parser.add_argument('--warmup', type=float, default=2.0)
    parser.add_argument('--instances', default='0,1000')
    parser.add_argument('--threads', action='store_true')
    parser.add_argument('--before', default=None, help='another bench_frame_game to run beside')
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    program = os.path.join(build, 'bench', 'bench_frame_game')
    pack = os.path.join(build, 'tools', 'pack', 'pack')
    manifest = os.path.join(build, 'compiled_code', 'bench_frame_game', 'code.manifest')
    for path in (program, pack, manifest):
        if not os.path.exists(path):
            raise SystemExit(f'missing {path}: build the release preset first')
    counts = [int(n) for n in args.instances.split(',')]

    with tempfile.TemporaryDirectory() as work:
        floor = os.path.join(work, 'framefloor')
        flags = subprocess.run(['pkg-config', '--cflags', '--libs', 'sdl2', 'epoxy'], check=True,
                               capture_output=True, text=True).stdout
        subprocess.run(['c++', '-O2', '-std=c++20', args.floor, '-o', floor] + shlex.split(flags), check=True)
        data = {}
        for n in counts:
            folder = os.path.join(work, f'game_{n}')
            write_game(folder, n)
            data[n] = os.path.join(work, f'game_{n}.dat')
            subprocess.run([pack, folder, '--manifest', manifest, '-o', data[n]], check=True,
                           stdout=subprocess.DEVNULL)

        print(f'load at start: {os.getloadavg()[0]:.2f} {os.getloadavg()[1]:.2f} {os.getloadavg()[2]:.2f} '
              f'({os.cpu_count()} processors); {args.rounds} rounds of {args.seconds:g} s after {args.warmup:g} s')
        sides = ['runner'] + (['before'] if args.before else []) + ['floor']
        runs = {n: {side: [] for side in sides} for n in counts}
        for _ in range(args.rounds):
            for n in counts:
                runs[n]['runner'].append(run_runner(program, data[n], work, args.warmup, args.seconds))
                if args.before:
                    runs[n]['before'].append(run_runner(args.before, data[n], work, args.warmup, args.seconds))
                runs[n]['floor'].append(run_floor(floor, n, args.warmup, args.seconds))
        print(f'load at end:   {os.getloadavg()[0]:.2f} {os.getloadavg()[1]:.2f} {os.getloadavg()[2]:.2f}')

        print(f'\n{"ms per frame (min median max)":38s} {"process CPU":>26s}  {"main thread CPU":>26s}  {"fps":>17s}')
        for n in counts:
            for side in sides:
                rows = runs[n][side]
                print(f'{n:6d} instances  {side:18s}  {spread([r["cpu"] for r in rows])}  '
                      f'{spread([r["main"] for r in rows])}  {min(r["fps"] for r in rows):7.1f} '
                      f'{max(r["fps"] for r in rows):7.1f}')
            for side in sides[:-1]:
                ratios = [a['cpu'] / b['cpu'] for a, b in zip(runs[n][side], runs[n]['floor'])]
                print(f'{n:6d} instances  {side + " / floor":18s}  {spread(ratios)}')
        if args.threads:
            for n in counts:
                print(f'\nrunner CPU by thread, {n} instances, last round (ms per frame):')
                for name, ms in sorted(runs[n]['runner'][-1]['threads'].items(), key=lambda item: -item[1]):
                    print(f'  {name:20s} {ms:8.3f}')
    return 0


if __name__ == '__main__':
    sys.exit(main())

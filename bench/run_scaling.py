#!/usr/bin/env python3
"""Shows that the work on one long line grows with its length, not with its square.

The real transbas runs over programs of one long line each, at a base size and at --factor
times it, with its four answers on standard input and the listing in a file:

  print   one PRINT statement of many items (10 PRINT A;A;A;...)
  gosub   one line of many ON ... GOSUB lists cut at colons, and the lines they call
  marks   one quoted text of many "GOSUB ," words: the catalogue shows a ":" for every item
          of every list up to the end of the line, so the marks grow with the square of the
          length, as the catalogue's rule has it; only the memory is measured here

Reported for each: the run time (best of --repeat) and the peak resident memory at both
sizes, and the ratio of the times. The exit status is 1 when a target is missed: for print
and gosub a time ratio above 1.5 times the factor; for marks a peak that grows by more than
4 MiB while the marks shown grow by the square of the factor.

    bench/run_scaling.py --build build-release
"""

import argparse
import os
import shutil
import sys
import tempfile

import timed_run

SOURCE = "LINE.BAS"
TIME_SLACK = 1.5
MEMORY_GROWTH_MIB = 4.0


def print_program(items):
    return "10 PRINT " + ";".join(["A"] * items) + "\n"


def gosub_program(lists):
    # Lists of nine targets each: a statement makes at most 99 FORTRAN lines.
    targets = ",".join(str(100 * i) for i in range(1, 10))
    line = "10 " + ": ".join(["ON K GOSUB " + targets] * lists)
    calls = "".join(f"{100 * i} RETURN\n" for i in range(1, 10))
    return line + "\n" + calls


def marks_program(words):
    return '10 PRINT "' + "GOSUB ," * words + '"\n'


SHAPES = {
    # shape: (program maker, base size, what the size counts)
    "print": (print_program, 500_000, "items"),
    "gosub": (gosub_program, 25_000, "lists"),
    "marks": (marks_program, 4_000, "words"),
}


def measure(args, shape, size):
    make, _, _ = SHAPES[shape]
    directory = tempfile.mkdtemp(prefix="transbas-scaling-", dir=args.dir)
    try:
        with open(os.path.join(directory, SOURCE), "w") as f:
            f.write(make(size))
        binary = os.path.abspath(os.path.join(args.build, "transbas"))
        runs = [timed_run.run_once(binary, directory, SOURCE) for _ in range(args.repeat)]
    finally:
        shutil.rmtree(directory)
    return min(r[0] for r in runs), max(r[1] for r in runs)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build-release", help="a build directory")
    parser.add_argument("--factor", type=int, default=4, help="the larger size over the base")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--shape", choices=list(SHAPES) + ["all"], default="all")
    parser.add_argument("--dir", default=None, help="where the scratch directories go")
    args = parser.parse_args()
    timed_run.require_gnu_time()

    shapes = list(SHAPES) if args.shape == "all" else [args.shape]
    print(f"{'shape':<6} {'size':>9} {'run s':>7} {'peak MiB':>8} {'size x':>6} "
          f"{'run s':>7} {'peak MiB':>8} {'time ratio':>10}")
    missed = []
    for shape in shapes:
        _, base, unit = SHAPES[shape]
        small = measure(args, shape, base)
        large = measure(args, shape, base * args.factor)
        ratio = large[0] / small[0]
        print(f"{shape:<6} {base:>9} {small[0]:>7.3f} {small[1]:>8.1f} {args.factor:>6} "
              f"{large[0]:>7.3f} {large[1]:>8.1f} {ratio:>10.2f}  ({unit})", flush=True)
        if shape == "marks":
            if large[1] - small[1] > MEMORY_GROWTH_MIB:
                missed.append(f"marks: peak {small[1]:.1f} -> {large[1]:.1f} MiB")
        elif ratio > TIME_SLACK * args.factor:
            missed.append(f"{shape}: {args.factor} times the size took {ratio:.1f} times the time")
    for line in missed:
        print("target missed:", line)
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())

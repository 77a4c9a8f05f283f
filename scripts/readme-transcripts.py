#!/usr/bin/env python3
"""Runs the README's transcripts and compares what they print with what the README shows.

A transcript is a fenced code block whose info string is `transcript`. Its lines starting with
"$ " are commands, run one after the other with bash in one empty folder, with the built qrv410
first on PATH; the lines after a command, up to the next one, are what it prints: its standard
output, then its standard error (a terminal shows them in that order when a run ends with its
error). A line "(exit status N)" stands for a command that ends
with status N (none: 0). "..." on a line of its own stands for any lines (none too). All the
README's transcripts share the folder, in the order they stand, as a reader who follows them does.

usage: readme-transcripts.py README BIN_FOLDER
"""
import os
import re
import subprocess
import sys
import tempfile


def transcripts(text):
    blocks = []
    for match in re.finditer(r"^```transcript\n(.*?)^```", text, re.M | re.S):
        line = text.count("\n", 0, match.start()) + 2
        blocks.append((line, match.group(1).splitlines()))
    return blocks


def steps(lines, first_line):
    """(line number, command, expected lines, expected status) for each command of a block."""
    result = []
    for offset, line in enumerate(lines):
        if line.startswith("$ "):
            result.append([first_line + offset, line[2:], [], 0])
        elif not result:
            raise SystemExit(f"README line {first_line + offset}: a transcript starts with a command ($ ...)")
        elif re.fullmatch(r"\(exit status (\d+)\)", line):
            result[-1][3] = int(re.fullmatch(r"\(exit status (\d+)\)", line).group(1))
        else:
            result[-1][2].append(line)
    return result


def matches(expected, printed):
    """Whether the printed lines are the expected ones, "..." standing for any lines."""
    if not expected:
        return not printed
    if expected[0] == "...":
        return any(matches(expected[1:], printed[start:]) for start in range(len(printed) + 1))
    return bool(printed) and printed[0] == expected[0] and matches(expected[1:], printed[1:])


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    readme, bin_folder = sys.argv[1], os.path.abspath(sys.argv[2])
    with open(readme, encoding="utf-8") as file:
        blocks = transcripts(file.read())
    if not blocks:
        raise SystemExit("the README has no transcript")
    environment = dict(os.environ, PATH=bin_folder + os.pathsep + os.environ.get("PATH", ""), COLUMNS="100")
    environment.pop("QRV410_MODULE", None)
    failures = 0
    count = 0
    with tempfile.TemporaryDirectory(prefix="qrv410_readme_") as folder:
        for first_line, lines in blocks:
            for line, command, expected, status in steps(lines, first_line):
                count += 1
                run = subprocess.run(["bash", "-c", command], cwd=folder, env=environment, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                     stdin=subprocess.DEVNULL, timeout=120)
                printed = (run.stdout + run.stderr).decode("utf-8", "replace").splitlines()
                if run.returncode != status or not matches(expected, printed):
                    failures += 1
                    print(f"README line {line}: $ {command}")
                    print(f"  exit status {run.returncode}, the README shows {status}")
                    print("  printed:")
                    for text in printed:
                        print("    " + text)
                    print("  the README shows:")
                    for text in expected:
                        print("    " + text)
    if failures:
        raise SystemExit(f"{failures} of {count} README commands print otherwise than the README shows")
    print(f"{count} README commands print what the README shows")


if __name__ == "__main__":
    main()

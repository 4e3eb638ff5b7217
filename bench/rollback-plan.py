#!/usr/bin/env python3
"""Plans the benchmark's failed install: which target file is held open, and what
the run has copied by the time it fails there.

From the install log of a complete install of the same distribution (the output
of `reg query <log key>`, whose File<n> and Dir<n> values are in the order the
run made them), it picks the file at the given share of the copy, and writes:
  held.txt     the file's Windows path, its log value name, and the folders of its
               path the run made (Windows paths, the outermost first): they are
               made by hand before the failing run, the user's file in the last
               one is held open;
  mirror/      the files the run has copied before it (copies of the installed
               ones, under their paths without the drive) and the folders it had
               made by then: the baseline puts them back in their places;
  rmdir.bat    rmdir /S /Q of the outermost of those folders, and del of the
               copied files that lie in folders the run did not make, in their
               places (the depth of a path costs Wine's rmdir: the baseline
               works at the run's own).

Usage: rollback-plan.py LOG_LISTING DRIVE_C OUT_DIR SHARE
"""
import os
import re
import shutil
import sys


def unix_path(drive, windows):
    """The Unix path of a C: path, its parts matched without regard to case, as Wine does."""
    parts = windows[3:].split("\\") if windows[:3].upper() == "C:\\" else None
    if parts is None:
        raise SystemExit(f"not on drive C: {windows}")
    path = drive
    for part in parts:
        if not part:
            continue
        exact = os.path.join(path, part)
        if not os.path.exists(exact) and os.path.isdir(path):
            for name in os.listdir(path):
                if name.lower() == part.lower():
                    exact = os.path.join(path, name)
                    break
        path = exact
    return path


def within(path, folder):
    return path.lower().startswith(folder.lower().rstrip("\\") + "\\")


def main():
    listing, drive, out, share = sys.argv[1:5]
    entries = {}
    for line in open(listing, encoding="utf-8", errors="replace"):
        match = re.match(r"\s+(File|Dir)(\d+)\s+REG_\w+\s+(.*)$", line.rstrip("\r\n"))
        if match:
            # The value is the path, then (after a NUL, which reg shows as \0) what the log adds to it.
            entries[(match.group(1), int(match.group(2)))] = match.group(3).split("\\0")[0]
    files = [entries[("File", n)] for n in sorted(n for kind, n in entries if kind == "File")]
    dirs = [entries[("Dir", n)] for n in sorted(n for kind, n in entries if kind == "Dir")]
    if not files:
        raise SystemExit("the log lists no files")
    index = min(len(files) - 1, round(len(files) * float(share)))
    held = files[index]
    held_folder = held.rsplit("\\", 1)[0]
    # The folders of the held file's path that the run made: there before the failing run.
    chain = [d for d in dirs if d.lower() == held_folder.lower() or within(held_folder, d)]
    chain.sort(key=len)
    # The folders made before the held file's, less those: the run made them by then.
    made_before = len(dirs)
    for position, folder in enumerate(dirs):
        if folder.lower() == held_folder.lower():
            made_before = position
    made = [d for d in dirs[:made_before] if d not in chain]
    roots = [d for d in made if not any(within(d, other) for other in made if other != d)]

    os.makedirs(out, exist_ok=True)
    mirror = os.path.join(out, "mirror")
    shutil.rmtree(mirror, ignore_errors=True)

    def mirrored(windows):
        return os.path.join(mirror, *[p for p in windows[3:].split("\\") if p])

    for folder in made:
        os.makedirs(mirrored(folder), exist_ok=True)
    loose = []
    for path in files[:index]:
        target = mirrored(path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy2(unix_path(drive, path), target)
        if not any(within(path, root) for root in roots):
            loose.append(path)
    with open(os.path.join(out, "held.txt"), "w") as note:
        note.write(held + "\n" + f"File{index + 1}" + "\n" + "\n".join(chain) + "\n")
    with open(os.path.join(out, "rmdir.bat"), "w", newline="\r\n") as batch:
        batch.write("@echo off\n")
        for root in roots:
            batch.write(f'rmdir /S /Q "{root}"\n')
        for path in loose:
            batch.write(f'del /F /Q "{path}"\n')
    print(f"held File{index + 1} of {len(files)}: {held}; {index} files copied before it, "
          f"{len(made)} folders made ({len(roots)} outermost), {len(loose)} files outside them")


if __name__ == "__main__":
    main()

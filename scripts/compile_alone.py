"""Runs each compile command of a plain configure with -fsyntax-only, side by side.

Sources that include their own moc output are left out (it exists only once their target is
built), as are the files CMake generates. Prints each file that fails with its first errors and
exits 1 when any failed.
"""
import json
import os
import shlex
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor


def syntax_only(command):
    args = shlex.split(command)
    out = []
    skip = False
    for a in args:
        if skip:
            skip = False
            continue
        if a == "-o":
            skip = True
            continue
        if a in ("-c", "-g", "-g1") or a.startswith("-O") or a.startswith("-MF") or a in ("-MD", "-MMD"):
            continue
        out.append(a)
    # Warnings are the full build's business; here only what fails to compile counts.
    return out + ["-fsyntax-only", "-w"]


def needs_moc(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
    except OSError:
        return False
    return '.moc"' in text or '#include "moc_' in text


def main():
    top, build = sys.argv[1], sys.argv[2]
    wanted = {os.path.join(top, f) for f in sys.argv[3:]}
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    jobs = {}
    for e in entries:
        path = e["file"]
        if path.startswith(build + os.sep) or needs_moc(path):
            continue
        if wanted and path not in wanted:
            continue
        jobs.setdefault(path, (e["directory"], e["command"]))
    start = time.time()

    def run(item):
        path, (directory, command) = item
        r = subprocess.run(syntax_only(command), cwd=directory, capture_output=True, text=True)
        return path, r.returncode, r.stderr

    failed = []
    with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for path, code, err in pool.map(run, sorted(jobs.items())):
            if code != 0:
                errors = [line for line in err.splitlines() if "error" in line][:3]
                failed.append(path)
                print(os.path.relpath(path, top) + ":")
                for line in errors:
                    print("    " + line)
    print("%d sources compiled on their own in %.0f s; %d failed" % (len(jobs), time.time() - start, len(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

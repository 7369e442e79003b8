"""Runs each compile command of a plain configure with -fsyntax-only, side by side.

A source whose compile cannot have changed since it last compiled alone is not compiled again:
its key is a hash of its command, its text, the text of every header of the tree it reaches
through its includes, and the versions of the compiler and of the libraries whose headers it
reads. The keys of the sources that compiled alone are kept in scripts/compiled-alone.sums,
written anew by every run (commit it with the change that made it differ); QV_ALONE_ALL=1
compiles every source whatever the file says.

Sources that include their own moc output are left out (it exists only once their target is
built), as are the files CMake generates. Prints each file that fails with its first errors and
exits 1 when any failed.
"""
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.M)
# The system's headers change only with these packages.
PACKAGES = ["clang", "g++", "libstdc++-12-dev", "qt6-base-dev", "libgtest-dev", "libgmock-dev",
            "libbenchmark-dev", "libcurl4-openssl-dev", "libxlsxwriter-dev"]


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


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


class Closures:
    """The tree's headers a source reaches through its includes, each read once."""

    def __init__(self, top):
        self.top = top
        self.texts = {}
        self.includes = {}

    def text(self, path):
        if path not in self.texts:
            self.texts[path] = read(path)
        return self.texts[path]

    def direct(self, path):
        if path not in self.includes:
            found = []
            text = self.text(path) or b""
            for quote, name in INCLUDE.findall(text.decode("utf-8", "replace")):
                here = [os.path.dirname(path)] if quote == '"' else []
                for base in here + [self.top]:
                    candidate = os.path.normpath(os.path.join(base, name))
                    if os.path.isfile(candidate):
                        found.append(candidate)
                        break
            self.includes[path] = found
        return self.includes[path]

    def key(self, path, command, versions, build):
        seen = {path}
        stack = [path]
        while stack:
            for h in self.direct(stack.pop()):
                if h not in seen:
                    seen.add(h)
                    stack.append(h)
        digest = hashlib.sha1()
        digest.update(versions.encode())
        # The command without the paths of its outputs, which say nothing of the compile, and
        # without where the tree and its build stand, so that a clone elsewhere shares the keys.
        flags = " ".join(syntax_only(command)).replace(build, "<build>").replace(self.top, "<top>")
        digest.update(flags.encode())
        for p in sorted(seen):
            digest.update(os.path.relpath(p, self.top).encode() + b"\0")
            digest.update(self.text(p) or b"")
        return digest.hexdigest()


def versions(compiler):
    r = subprocess.run(["dpkg-query", "-W", "-f", "${Package} ${Version}\\n"] + PACKAGES,
                       capture_output=True, text=True)
    c = subprocess.run([compiler, "--version"], capture_output=True, text=True)
    return r.stdout + c.stdout


def main():
    top, build = sys.argv[1], sys.argv[2]
    wanted = {os.path.join(top, f) for f in sys.argv[3:]}
    sums_path = os.path.join(top, "scripts", "compiled-alone.sums")
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    jobs = {}
    for e in entries:
        path = e["file"]
        if path.startswith(build + os.sep):
            continue
        text = read(path) or b""
        if b'.moc"' in text or b'#include "moc_' in text:
            continue
        if wanted and path not in wanted:
            continue
        jobs.setdefault(path, (e["directory"], e["command"]))
    if not jobs:
        print("no sources to compile")
        return 0
    known = {}
    for line in (read(sums_path) or b"").decode().splitlines():
        parts = line.split("  ", 1)
        if len(parts) == 2:
            known[parts[1]] = parts[0]
    every = os.environ.get("QV_ALONE_ALL") == "1"
    closures = Closures(top)
    ver = versions(shlex.split(next(iter(jobs.values()))[1])[0])
    keys = {p: closures.key(p, cmd, ver, build) for p, (_, cmd) in jobs.items()}
    todo = sorted(p for p in jobs if every or known.get(os.path.relpath(p, top)) != keys[p])
    start = time.time()

    def run(path):
        directory, command = jobs[path]
        r = subprocess.run(syntax_only(command), cwd=directory, capture_output=True, text=True)
        return path, r.returncode, r.stderr

    failed = set()
    with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for path, code, err in pool.map(run, todo):
            if code != 0:
                errors = [line for line in err.splitlines() if "error" in line][:3]
                failed.add(path)
                print(os.path.relpath(path, top) + ":")
                for line in errors:
                    print("    " + line)
    # A source named on the command line leaves the others' keys as they were.
    sums = dict(known) if wanted else {}
    for p in jobs:
        if p not in failed:
            sums[os.path.relpath(p, top)] = keys[p]
        else:
            sums.pop(os.path.relpath(p, top), None)
    text = "".join("%s  %s\n" % (k, p) for p, k in sorted(sums.items()))
    if text.encode() != (read(sums_path) or b""):
        with open(sums_path + ".tmp", "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(sums_path + ".tmp", sums_path)
    print("%d sources: %d compiled on their own in %.0f s, %d unchanged since they last did; %d failed"
          % (len(jobs), len(todo), time.time() - start, len(jobs) - len(todo), len(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

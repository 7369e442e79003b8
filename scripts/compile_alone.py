"""Runs each compile command of a plain configure with -fsyntax-only, side by side.

A source whose compile cannot have changed since it last compiled alone is not compiled again:
its key is a hash of its command, its text, the text of every header of the tree it reaches
through its includes, and the versions of the compiler and of the libraries whose headers it
reads (the C library's and the kernel's among them). A source that two targets build with
different flags is compiled once for each of its commands, and counts as compiled only when every
one of them compiled. The keys of the sources that compiled alone are kept in
scripts/compiled-alone.sums: a run writes the keys of the sources that compiled and keeps the
lines of the others as they were, so a failing run adds no key for what failed (commit the file
with the change that made it differ); QV_ALONE_ALL=1 compiles every source whatever the file says.

A source that includes its own moc output ("X.moc") gets it from moc first, run with the
source's own defines and include folders into a folder of the build tree, as the build's
automatic moc would. The files CMake generates are left out. Prints each file that fails with its
first errors and exits 1 when any failed.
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
PACKAGES = ["clang", "g++", "libstdc++-12-dev", "libc6-dev", "linux-libc-dev", "qt6-base-dev",
            "qt6-base-dev-tools", "libgtest-dev", "libgmock-dev", "libbenchmark-dev",
            "libcurl4-openssl-dev", "libxlsxwriter-dev"]
MOC = "/usr/lib/qt6/libexec/moc"
OWN_MOC = re.compile(rb'^\s*#\s*include\s*"([^"/]+)\.moc"', re.M)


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


def moc_inputs(path, text):
    """The moc outputs a source includes of its own, each with the file moc reads for it."""
    found = []
    for name in OWN_MOC.findall(text):
        found.append((name.decode() + ".moc", path))
    for name in re.findall(rb'^\s*#\s*include\s*"moc_([^"/]+)\.cpp"', text, re.M):
        found.append(("moc_" + name.decode() + ".cpp", os.path.join(os.path.dirname(path), name.decode() + ".h")))
    return found


def with_moc(args, path, text, build):
    """The compile's arguments with a folder holding the moc output the source includes, made
    from the command's own defines and include folders. Returns (args, error text or None)."""
    wanted = moc_inputs(path, text)
    if not wanted:
        return args, None
    flags = [a for a in args if a.startswith(("-D", "-I"))]
    for i, a in enumerate(args):
        if a == "-isystem" and i + 1 < len(args):
            flags.append("-I" + args[i + 1])
    folder = os.path.join(build, "alone-moc",
                          hashlib.sha1(("\0".join(args) + path).encode()).hexdigest()[:16])
    os.makedirs(folder, exist_ok=True)
    for output, source in wanted:
        r = subprocess.run([MOC] + flags + [source, "-o", os.path.join(folder, output)],
                           capture_output=True, text=True)
        if r.returncode != 0:
            return args, "moc: " + (r.stderr.strip() or "failed on " + source)
    return args[:1] + ["-I" + folder] + args[1:], None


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

    def key(self, path, commands, versions, build):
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
        for command in commands:
            flags = " ".join(syntax_only(command)).replace(build, "<build>").replace(self.top, "<top>")
            digest.update(flags.encode() + b"\0")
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
    # Every distinct command of a source: one built by two targets may see other defines or
    # include folders in each.
    jobs = {}
    for e in entries:
        path = e["file"]
        if path.startswith(build + os.sep):
            continue
        if wanted and path not in wanted:
            continue
        commands = jobs.setdefault(path, [])
        flags = syntax_only(e["command"])
        if all(syntax_only(c) != flags for _, c in commands):
            commands.append((e["directory"], e["command"]))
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
    ver = versions(shlex.split(next(iter(jobs.values()))[0][1])[0])
    keys = {p: closures.key(p, [c for _, c in cmds], ver, build) for p, cmds in jobs.items()}
    todo = sorted(p for p in jobs if every or known.get(os.path.relpath(p, top)) != keys[p])
    start = time.time()

    def run(task):
        path, (directory, command) = task
        args, error = with_moc(syntax_only(command), path, closures.text(path) or b"", build)
        if error:
            return path, 1, error
        r = subprocess.run(args, cwd=directory, capture_output=True, text=True)
        return path, r.returncode, r.stderr

    failed = set()
    tasks = [(p, c) for p in todo for c in jobs[p]]
    # As many compilers as CPUs this process may use (a CI runner may be held to fewer than the
    # machine has).
    with ThreadPoolExecutor(max_workers=len(os.sched_getaffinity(0)) or 2) as pool:
        for path, code, err in pool.map(run, tasks):
            if code != 0:
                errors = [line for line in err.splitlines() if "error" in line][:3] or err.splitlines()[:3]
                if path not in failed:
                    print(os.path.relpath(path, top) + ":")
                failed.add(path)
                for line in errors:
                    print("    " + line)
    # Only the keys of sources that compiled are written; a source that failed keeps its old
    # line, which no longer matches its text. A whole run drops the lines of sources gone.
    sums = dict(known) if wanted or failed else {}
    for p in jobs:
        if p not in failed:
            sums[os.path.relpath(p, top)] = keys[p]
    text = "".join("%s  %s\n" % (k, p) for p, k in sorted(sums.items()))
    if text.encode() != (read(sums_path) or b""):
        with open(sums_path + ".tmp", "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(sums_path + ".tmp", sums_path)
    print("%d sources (%d commands): %d compiled on their own in %.0f s, %d unchanged since they last did; %d failed"
          % (len(jobs), sum(len(c) for c in jobs.values()), len(todo), time.time() - start,
             len(jobs) - len(todo), len(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

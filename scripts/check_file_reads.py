"""Refuses file reads that go around platform/files.

Every file read of the programs goes through platform/files (files::ReadAt and what is built on
it), where the fault injector of the tests can fail it. A C stream or an iostream reading a file
is out of its reach, and such a reader is where a failed read gets taken for the end of the file.
This looks through the production sources (not tests/, bench/, testing/ nor platform/files
itself) for stdio and iostream file reads: fopen, freopen, fread, fgets, getc/fgetc, fscanf,
getline/getdelim on a FILE*, std::ifstream/fstream/filebuf and QFile; for look-ups and listings
that std::filesystem makes on its own (exists, is_directory, is_regular_file, file_size, status,
last_write_time, ..., directory_iterator and recursive_directory_iterator), whose failure the
injector cannot make and a caller easily takes for "not there"; and for POSIX open, access and
mmap of a file. Comments and string literals are passed over. Prints each call found as
path:line and exits 1 when there is one.

    python3 scripts/check_file_reads.py [tree]       (default: the tree this script is in)
"""
import os
import re
import sys

# Folders whose sources are not the programs'.
SKIPPED_FOLDERS = {"tests", "bench", ".git"}
SKIPPED_TOP = {"testing", "scripts", "docs", "cmake"}
# The layer that the fault injector sits in.
READ_LAYER = "platform/files/"

# Sources allowed a call the check would refuse, each with the reason why (path from the top of
# the tree, the call as the check names it).
ALLOWED = {
    "core/sort/WorkArea.h": {
        "mmap": "the sort's work area: anonymous memory (MAP_ANONYMOUS) of no file",
    },
    "core/taskops/DesktopTrash.cpp": {
        "open": "claims a name in the desktop's trash (O_CREAT | O_EXCL) to write its .trashinfo, or opens a claimed"
                " one for its lock; reads nothing",
    },
    "platform/comm/ModemList.cpp": {
        "directory_iterator": "the kernel's list of serial devices (/sys/class/tty), no file of the system's",
        "filesystem look-up": "whether a serial device of the kernel's list has hardware behind it",
    },
    "platform/comm/PppPeer.cpp": {
        "open": "writes the dial-up daemon's options for it to read; reads nothing",
    },
    "platform/comm/SerialPort.cpp": {
        "open": "a modem's serial device, not a file: what it reads is the line, checked by the modem's frames",
    },
}

# A call as a plain function, not a member (x.open(, p->open(, Class::open( are not it): nothing
# or "::" before it.
PLAIN = r"(?:(?<![\w.>:])|(?<![\w:])::\s*)"
FILESYSTEM = r"(?:\bstd\s*::\s*filesystem|\bfs)\s*::\s*"

CALLS = [
    ("fopen", re.compile(r"(?<![\w.>])(?:std\s*::\s*|::\s*)?fopen(?:64)?\s*\(")),
    ("freopen", re.compile(r"(?<![\w.>])(?:std\s*::\s*|::\s*)?freopen\s*\(")),
    ("fread", re.compile(r"(?<![\w.>])(?:std\s*::\s*|::\s*)?fread(?:_unlocked)?\s*\(")),
    ("fgets", re.compile(r"(?<![\w.>])(?:std\s*::\s*|::\s*)?fgets(?:_unlocked)?\s*\(")),
    ("getc", re.compile(r"(?<![\w.>])(?:std\s*::\s*|::\s*)?f?getc(?:_unlocked)?\s*\(")),
    ("fscanf", re.compile(r"(?<![\w.>])(?:std\s*::\s*|::\s*)?v?fscanf\s*\(")),
    # POSIX getline and getdelim take a char** first; std::getline of a string stream does not.
    ("getline on a FILE*", re.compile(r"(?<![\w.>])(?:::\s*)?(?:getline|getdelim)\s*\(\s*&")),
    ("ifstream", re.compile(r"\b(?:basic_)?[wi]?fstream\b|\bifstream\b")),
    ("filebuf", re.compile(r"\b(?:basic_)?w?filebuf\b")),
    ("QFile", re.compile(r"\bQFile\b")),
    ("filesystem look-up", re.compile(FILESYSTEM + r"(?:exists|is_directory|is_regular_file|is_symlink|is_other|is_empty"
                                      r"|is_block_file|is_character_file|is_fifo|is_socket|file_size|hard_link_count"
                                      r"|status|symlink_status|last_write_time|space|equivalent|read_symlink"
                                      r"|canonical|weakly_canonical)\s*\(")),
    ("directory_iterator", re.compile(r"\b(?:recursive_)?directory_iterator\b")),
    # A bare open( is also the name of many a lambda: POSIX open is the one given O_ flags.
    ("open", re.compile(r"(?<![\w:])::\s*open(?:at)?(?:64)?\s*\(|(?<![\w.>:])open(?:at)?(?:64)?\s*\([^;]*\bO_[A-Z]")),
    ("access", re.compile(PLAIN + r"(?:access|faccessat|euidaccess|eaccess)\s*\(")),
    ("mmap", re.compile(PLAIN + r"mmap(?:64)?\s*\(")),
]

ANY_CALL = re.compile("|".join(f"(?:{pattern.pattern})" for _, pattern in CALLS))
SOURCE = re.compile(r"\.(?:cpp|cc|cxx|c|h|hpp|hh)$")


def strip_comments_and_strings(text):
    """The text with comments, string and character literals blanked (line breaks kept)."""
    out = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            out.append(" " * (end - i))
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
        elif c == 'R' and re.match(r'R"([^(\s]*)\(', text[i:i + 20]):
            delimiter = re.match(r'R"([^(\s]*)\(', text[i:i + 20]).group(1)
            end = text.find(")" + delimiter + '"', i)
            end = n if end < 0 else end + len(delimiter) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            # A quote that is a digit separator (1'000) is no literal.
            if c == "'" and i > 0 and text[i - 1].isalnum() and not text[i - 1].isalpha():
                out.append(c)
                i += 1
                continue
            out.append(c + " " * (j - i - 2) + c if j - i >= 2 else text[i:j])
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def production_sources(top):
    for folder, folders, names in os.walk(top):
        relative = os.path.relpath(folder, top)
        parts = [] if relative == "." else relative.split(os.sep)
        if parts and (parts[0] in SKIPPED_TOP or parts[0].startswith("build")):
            folders[:] = []
            continue
        folders[:] = sorted(f for f in folders if f not in SKIPPED_FOLDERS)
        for name in sorted(names):
            if SOURCE.search(name):
                yield "/".join(parts + [name])


def findings(top):
    found = []
    for path in production_sources(top):
        if path.startswith(READ_LAYER):
            continue
        with open(os.path.join(top, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        if not ANY_CALL.search(text):
            continue  # most sources: nothing to strip
        code = strip_comments_and_strings(text)
        for number, line in enumerate(code.split("\n"), 1):
            for call, pattern in CALLS:
                if pattern.search(line) and call not in ALLOWED.get(path, {}):
                    found.append((path, number, call))
    return found


def main(argv):
    top = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    found = findings(top)
    for path, number, call in found:
        print(f"{path}:{number}: {call}: a file read outside platform/files, beyond the fault injector")
    if found:
        print(f"{len(found)} file read(s) around platform/files; read through files::ReadAt "
              "(r_fopen, ReadWholeFile, ...) or list the exception with its reason in "
              "scripts/check_file_reads.py", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

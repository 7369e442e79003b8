"""The check that refuses file reads around platform/files, run over small trees of its own: a
planted read (a stream's, a std::filesystem look-up or listing, POSIX open, access or mmap) is
named wherever the programs' sources are, and left alone in the read layer, in tests, in
comments and strings, in members and lambdas of those names, and where an exception is
listed."""
import os
import subprocess
import sys
import tempfile
import unittest
from unittest import mock

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
import check_file_reads  # noqa: E402

SCRIPT = os.path.join(HERE, "..", "check_file_reads.py")


class CheckFileReadsTest(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.top = self.temp.name
        self.put("core/store/Clean.cpp", "int Clean() { return 0; }\n")

    def tearDown(self):
        self.temp.cleanup()

    def put(self, path, text):
        full = os.path.join(self.top, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)

    def run_check(self):
        return subprocess.run([sys.executable, SCRIPT, self.top], capture_output=True, text=True)

    def test_a_clean_tree_passes(self):
        result = self.run_check()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stdout, "")

    def test_each_kind_of_read_is_named_with_its_place(self):
        planted = {
            "std::FILE* f = std::fopen(\"A\", \"rb\");": "fopen",
            "FILE* f = fopen(path, \"r\");": "fopen",
            "freopen(\"A\", \"r\", stdin);": "freopen",
            "n = std::fread(buffer, 1, 8, f);": "fread",
            "while (fgets(line, sizeof line, f)) {}": "fgets",
            "int c = std::fgetc(f);": "getc",
            "int c = getc(stream);": "getc",
            "fscanf(f, \"%d\", &n);": "fscanf",
            "while (::getline(&buffer, &capacity, f) >= 0) {}": "getline on a FILE*",
            "getdelim(&buffer, &capacity, ';', f);": "getline on a FILE*",
            "std::ifstream in(path);": "ifstream",
            "std::fstream both(path);": "ifstream",
            "std::filebuf buffer;": "filebuf",
            "QFile file(name);": "QFile",
            "bool there = std::filesystem::exists(path);": "filesystem look-up",
            "if (fs::is_directory(folder, ec)) {}": "filesystem look-up",
            "if (std::filesystem::is_regular_file(p)) {}": "filesystem look-up",
            "const auto n = std::filesystem::file_size(p, ec);": "filesystem look-up",
            "const auto kind = fs::status(p).type();": "filesystem look-up",
            "const auto link = fs::symlink_status(p, ec);": "filesystem look-up",
            "fs::last_write_time(to, fs::file_time_type{}, ec);": "filesystem look-up",
            "for (const auto& e : fs::directory_iterator(folder)) {}": "directory_iterator",
            "for (auto it = std::filesystem::recursive_directory_iterator(top); ;) {}": "directory_iterator",
            "int fd = ::open(path, O_RDONLY | O_CLOEXEC);": "open",
            "int fd = open(path.c_str(), O_RDONLY);": "open",
            "int fd = ::openat(folder, name, O_RDONLY);": "open",
            "if (::access(page.c_str(), R_OK) != 0) {}": "access",
            "if (access(path, F_OK) == 0) {}": "access",
            "void* m = ::mmap(nullptr, n, PROT_READ, MAP_PRIVATE, fd, 0);": "mmap",
            "void* m = mmap(nullptr, n, PROT_READ, MAP_SHARED, fd, 0);": "mmap",
        }
        for code, call in planted.items():
            with self.subTest(code=code):
                self.put("tables/unitdb/Planted.cpp", "#include <cstdio>\nvoid Read() {\n    " + code + "\n}\n")
                self.assertIn(("tables/unitdb/Planted.cpp", 3, call), check_file_reads.findings(self.top))
        # The script itself names the place and fails.
        result = self.run_check()
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertIn("tables/unitdb/Planted.cpp:3: mmap:", result.stdout)

    def test_the_read_layer_tests_comments_and_other_calls_pass(self):
        read = "void Read() { std::FILE* f = std::fopen(\"A\", \"rb\"); (void)std::fgetc(f); }\n"
        self.put("platform/files/HostRead.cpp", read)
        self.put("core/store/tests/ReadTest.cpp", read)
        self.put("tables/unitdb/bench/ReadBenchmark.cpp", read)
        self.put("testing/Fixture.cpp", read)
        self.put("core/store/Quiet.cpp", "\n".join([
            "// Not fgets(line, n, f) nor std::ifstream: they read around the injector.",
            "/* fopen(\"x\", \"r\") */",
            "const char* text = \"fread(buffer, 1, n, f) and QFile\";",
            "int n = 1'000;",
            "std::FILE* w = ::fdopen(fd, \"wb\");",
            "std::istringstream lines(bytes); std::getline(lines, line);",
            "QFileInfo info; QFileDialog dialog;",
            "int x = record.getc(); int y = file->fread();",
            "auto* source = open(name); store.open(name); line->open(); Store::open(x);",
            "if (!open(database, first)) return;",
            "fs::create_directory(to, ec); const fs::path p = fs::path(a) / b; (void)p.filename();",
            "bool y = lookup.exists(); int s = entry.status; int n = view.access(3);",
            "// fs::exists(p) and ::open(path, O_RDONLY) and mmap(nullptr, n, 0, 0, fd, 0) in a comment",
            "",
        ]))
        result = self.run_check()
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_a_listed_exception_passes_only_for_its_call(self):
        self.put("core/sort/Host.cpp", "void Read() { std::ifstream in(\"/proc/self/status\"); fgetc(f); }\n")
        with mock.patch.dict(check_file_reads.ALLOWED, {"core/sort/Host.cpp": {"ifstream": "a reason"}}):
            found = check_file_reads.findings(self.top)
        self.assertEqual(found, [("core/sort/Host.cpp", 1, "getc")])

    def test_every_listed_exception_gives_its_reason(self):
        for path, calls in check_file_reads.ALLOWED.items():
            for call, reason in calls.items():
                with self.subTest(path=path, call=call):
                    self.assertTrue(reason.strip())


if __name__ == "__main__":
    unittest.main()

"""The check that every source compiles on its own, run over a small tree of its own: a source
that includes its moc output, one that two targets build with different flags, and a failing
run that must add no key for what failed."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from unittest import mock

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import compile_alone  # noqa: E402

CXX = shutil.which("clang++") or shutil.which("g++")
QT = ["-I/usr/include/x86_64-linux-gnu/qt6", "-I/usr/include/x86_64-linux-gnu/qt6/QtCore", "-fPIC"]
OWN_MOC = """#include <QObject>
class Pinger : public QObject {
    Q_OBJECT
public:
    Q_SIGNAL void Pinged();
};
%s
#include "%s.moc"
"""


class Tree:
    def __init__(self):
        self.top = tempfile.mkdtemp(prefix="alone-")
        self.build = os.path.join(self.top, "build")
        os.makedirs(os.path.join(self.top, "scripts"))
        os.makedirs(self.build)
        self.entries = []

    def source(self, name, text, *flag_sets):
        path = os.path.join(self.top, name)
        with open(path, "w") as f:
            f.write(text)
        for flags in flag_sets or ([],):
            self.entries.append({"directory": self.build, "file": path,
                                 "command": " ".join([CXX, "-std=c++20"] + flags + ["-o", name + ".o", "-c", path])})

    def sums(self):
        try:
            with open(os.path.join(self.top, "scripts", "compiled-alone.sums")) as f:
                return dict(reversed(line.split()) for line in f if line.strip())
        except FileNotFoundError:
            return {}

    def run(self, *names):
        with open(os.path.join(self.build, "compile_commands.json"), "w") as f:
            json.dump(self.entries, f)
        with mock.patch.object(sys, "argv", ["compile_alone.py", self.top, self.build] + list(names)):
            return compile_alone.main()


@unittest.skipUnless(CXX and os.path.exists(compile_alone.MOC), "needs a compiler and Qt's moc")
class CompileAloneTest(unittest.TestCase):
    def setUp(self):
        self.tree = Tree()
        self.addCleanup(shutil.rmtree, self.tree.top)

    def test_a_source_with_its_own_moc_output_is_compiled(self):
        self.tree.source("good.cpp", OWN_MOC % ("", "good"), QT)
        self.tree.source("bad.cpp", OWN_MOC % ("int broken = undeclared_name;", "bad"), QT)
        self.assertEqual(self.tree.run(), 1)
        self.assertIn("good.cpp", self.tree.sums())
        self.assertNotIn("bad.cpp", self.tree.sums())

    def test_every_command_of_a_source_is_compiled(self):
        self.tree.source("two.cpp", "#ifdef SECOND\nint x = undeclared_name;\n#endif\nint y;\n",
                         ["-DFIRST"], ["-DSECOND"])
        self.assertEqual(self.tree.run(), 1)
        self.assertNotIn("two.cpp", self.tree.sums())

    def test_a_failing_run_adds_no_key_for_what_failed(self):
        self.tree.source("fine.cpp", "int fine;\n")
        self.tree.source("later.cpp", "int later;\n")
        self.assertEqual(self.tree.run(), 0)
        before = self.tree.sums()
        with open(os.path.join(self.tree.top, "later.cpp"), "w") as f:
            f.write("int later = undeclared_name;\n")
        self.assertEqual(self.tree.run(), 1)
        # The failed source keeps its old line (which no longer matches its text), so the next
        # run compiles it again; the one that compiled keeps its key.
        self.assertEqual(self.tree.sums(), before)
        self.assertEqual(self.tree.run(), 1)

    def test_as_many_compilers_as_the_cpus_it_may_use(self):
        self.tree.source("fine.cpp", "int fine;\n")
        seen = []
        real = compile_alone.ThreadPoolExecutor

        def recording(max_workers):
            seen.append(max_workers)
            return real(max_workers=max_workers)

        with mock.patch.object(compile_alone, "ThreadPoolExecutor", recording), \
                mock.patch.object(compile_alone.os, "sched_getaffinity", return_value={0}), \
                mock.patch.object(compile_alone.os, "cpu_count", return_value=64):
            self.assertEqual(self.tree.run(), 0)
        self.assertEqual(seen, [1])


if __name__ == "__main__":
    unittest.main()

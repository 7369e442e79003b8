"""Prints, for each test of a ctest run that did not pass, its name and the lines of its output
that say why, so that the end of a long run shows what failed.

  failed_tests.py LastTest.log [lines per test]
"""
import re
import sys

START = re.compile(r'^\d+/\d+ Testing: (.+)$')
WHY = re.compile(r'Failure|error|Error|Expected|Which is|Value of|Actual|Timeout|SUMMARY|Sanitizer|'
                 r'runtime error|terminate|Aborted|Segmentation|^\s*\S.*!=|\bwhere\b|'
                 r'FAILED|Exception|killed', re.I)


def blocks(lines):
    name, output, inside = None, [], False
    for line in lines:
        m = START.match(line)
        if m:
            name, output, inside = m.group(1), [], False
            continue
        if name is None:
            continue
        if line.startswith("Output:"):
            inside = True
            continue
        if line.startswith("<end of output>"):
            inside = False
            continue
        if inside:
            if not line.startswith("-----"):
                output.append(line)
            continue
        if line.startswith("Test ") and line.rstrip().endswith(".") and "time" not in line:
            yield name, line.strip(), output
            name = None


def main():
    path = sys.argv[1]
    per_test = int(sys.argv[2]) if len(sys.argv) > 2 else 12
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
    except OSError as e:
        print(f"  (no test log: {e})")
        return
    told = 0
    for name, verdict, output in blocks(lines):
        if verdict in ("Test Passed.", "Test Skipped."):
            continue
        print(f"  {name}: {verdict}")
        told += 1
        if told > 4:  # the rest by name: the end of the run stays short enough to be seen
            continue
        # From the first line that says why, or else the end of what it printed (a timeout).
        first = next((i for i, l in enumerate(output) if WHY.search(l) and not l.startswith("[  ")), None)
        shown = output[first:first + per_test] if first is not None else output[-per_test:]
        for l in shown:
            print("    " + l[:300])


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Prints what a workbook holds, one line a sheet or a cell, for testing/XlsxCells.

  SHEET <tab> name <tab> grid lines 0/1 <tab> headings 0/1
  CELL <tab> row <tab> column <tab> kind <tab> font <tab> size <tab> value
Rows and columns count from 0; kind is openpyxl's (n number, s text, b, d, e, f); a number is
written as repr() gives it; backslash, tab, CR and LF in texts are escaped. NO-OPENPYXL when the
module is missing; ERROR <tab> reason when the file does not open as a workbook."""
import sys

try:
    import openpyxl
except ImportError:
    print("NO-OPENPYXL")
    sys.exit(0)


def esc(s):
    return (str(s).replace("\\", "\\\\").replace("\t", "\\t")
            .replace("\r", "\\r").replace("\n", "\\n"))


def shown(flag):
    return "0" if flag is False else "1"


def main(path):
    try:
        book = openpyxl.load_workbook(path)
    except Exception as e:  # any reason the file is not a workbook
        print("ERROR\t" + esc(type(e).__name__ + ": " + str(e)))
        return
    out = []
    for ws in book.worksheets:
        view = ws.sheet_view
        out.append("SHEET\t%s\t%s\t%s" % (esc(ws.title), shown(view.showGridLines), shown(view.showRowColHeaders)))
        # The stored cells only: walking the used range of a sheet written at its far corner
        # would visit billions of empty ones.
        for (_, _), cell in sorted(ws._cells.items()):
            if cell.value is not None:
                value = repr(float(cell.value)) if cell.data_type == "n" else esc(cell.value)
                font = cell.font
                out.append("CELL\t%d\t%d\t%s\t%s\t%s\t%s" % (
                    cell.row - 1, cell.column - 1, cell.data_type, esc(font.name or ""),
                    repr(float(font.sz or 0)), value))
    sys.stdout.write("\n".join(out) + ("\n" if out else ""))


main(sys.argv[1])

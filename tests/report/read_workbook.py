"""Prints an .xlsx workbook as the tests compare it, read with openpyxl.

For each sheet, in order:
    sheet NAME
    frozen CELL          (the top-left cell of the unfrozen part, or None)
    filter RANGE         (the autofilter's range, or None)
    widths W,W,...       (each used column's width, whole units)
    types T,T,...        (each column's cell types below the header: s text,
                          n number, f formula; several joined by /)
then every row, its cells' values joined by TAB, with a backslash, TAB or
line break inside a value written \\, \t or \n as ruziduz-cli --tsv writes
them, and a number written without a fraction when it has none.

Exit status 3 when openpyxl cannot be imported.
"""
import sys

try:
    import openpyxl
    from openpyxl.utils import get_column_letter
except ImportError:
    sys.exit(3)


def text(value):
    if value is None:
        return ""
    if isinstance(value, float) and value.is_integer():
        value = int(value)
    return str(value).replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


workbook = openpyxl.load_workbook(sys.argv[1])
out = []
for sheet in workbook.worksheets:
    rows = list(sheet.iter_rows())
    columns = max((len(r) for r in rows), default=0)
    types = [set() for _ in range(columns)]
    for row in rows[1:]:
        for i, cell in enumerate(row):
            if cell.value is not None:
                types[i].add(cell.data_type)
    widths = [sheet.column_dimensions[get_column_letter(i + 1)].width for i in range(columns)]
    out.append("sheet " + sheet.title)
    out.append("frozen " + str(sheet.freeze_panes))
    out.append("filter " + str(sheet.auto_filter.ref))
    out.append("widths " + ",".join("%d" % int(w) for w in widths))
    out.append("types " + ",".join("/".join(sorted(t)) for t in types))
    for row in rows:
        out.append("\t".join(text(cell.value) for cell in row))
sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8"))

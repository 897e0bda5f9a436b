#!/usr/bin/env python3
"""A gettext catalogue (.po) as the rows of a C++ table, {"message", "translation"}, for a
machine without gettext that carries its catalogue compiled in. The strings of a .po are
already written as C strings, so each goes over as its pieces."""
import sys


def entries(lines):
    message, translation, current = [], [], None
    for line in lines:
        line = line.rstrip("\n")
        if line.startswith("msgid "):
            if message or translation:
                yield message, translation
            message, translation = [line[6:]], []
            current = message
        elif line.startswith("msgstr "):
            translation = [line[7:]]
            current = translation
        elif line.startswith('"') and current is not None:
            current.append(line)
        elif not line.strip():
            current = None
    if message or translation:
        yield message, translation


def main(source, target):
    with open(source, encoding="utf-8") as po:
        rows = []
        for message, translation in entries(po):
            if not "".join(message).replace('"', "") or not "".join(translation).replace('"', ""):
                continue  # the header, or a message not translated
            rows.append("{%s,\n %s},\n" % ("\n ".join(message), "\n ".join(translation)))
    with open(target, "w", encoding="utf-8") as out:
        out.write("// Generated from %s by tools/po_table.py.\n" % source.rsplit("/", 1)[-1])
        out.writelines(rows)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])

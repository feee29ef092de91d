"""Shows what the export runs of the demo left, and whether it is whole: every export file with a
short excerpt, the ZIP archive's entries and the shop's upload folder.

    show_exports.py EXPORT_FOLDER ARCHIVE UPLOAD_FOLDER SINCE

An XML file must be well formed with at least one element below its document element; a CSV file
(Windows-1252, ";" between values, CR LF) must have a header and at least one record, each with as
many values as the header. The archive must hold only export files, as written, among them every
one written since SINCE (seconds since 1970: the start of the last run; a file of an earlier day
keeps its dated name). The upload folder must hold every export file and the archive with the
size it has: the upload cache copies a file again only when its size changed (or hours passed).
Each fault is printed as a line beginning "FAULT:". Exit status 0 when there is none, else 1.
"""

import csv
import io
import os
import sys
import xml.etree.ElementTree as ElementTree
import zipfile

EXCERPT_LINES = 6
EXCERPT_WIDTH = 110

faults = []


def fault(text):
    faults.append(text)
    print("  FAULT: " + text)


def excerpt(lines):
    for line in lines[:EXCERPT_LINES]:
        print("      " + (line if len(line) <= EXCERPT_WIDTH else line[:EXCERPT_WIDTH - 3] + "..."))


def show_xml(name, data):
    try:
        root = ElementTree.fromstring(data)
    except ElementTree.ParseError as error:
        fault("%s is not well formed: %s" % (name, error))
        return
    if len(root) == 0:
        fault("%s holds no element below <%s>" % (name, root.tag))
    count = sum(1 for _ in root.iter()) - 1
    print("    well formed XML, <%s> with %d elements below it:" % (root.tag, count))
    # The program writes the document on one line; indented, its first lines tell what is in it.
    ElementTree.indent(root)
    excerpt(ElementTree.tostring(root, encoding="unicode").splitlines())


def show_csv(name, data):
    text = data.decode("cp1252", errors="replace")
    if not text.endswith("\r\n"):
        fault("%s does not end with CR LF" % name)
    records = list(csv.reader(io.StringIO(text, newline=""), delimiter=";", quotechar='"'))
    if len(records) < 2:
        fault("%s has no record below its header" % name)
        return
    header = records[0]
    for number, record in enumerate(records[1:], start=1):
        if len(record) != len(header):
            fault("%s: record %d has %d values, the header %d" % (name, number, len(record), len(header)))
    print("    CSV, %d columns, %d records below the header:" % (len(header), len(records) - 1))
    excerpt(text.splitlines())


def read(path):
    with open(path, "rb") as source:
        return source.read()


def main():
    if len(sys.argv) != 5:
        sys.exit("usage: show_exports.py EXPORT_FOLDER ARCHIVE UPLOAD_FOLDER SINCE")
    export_folder, archive, upload_folder = sys.argv[1:4]
    since = float(sys.argv[4])

    names = sorted(n for n in os.listdir(export_folder)
                   if not n.startswith(".") and os.path.isfile(os.path.join(export_folder, n)))
    if not names:
        fault("no export file in " + export_folder)
    exports = {}
    for name in names:
        data = read(os.path.join(export_folder, name))
        exports[name] = data
        print("  %s (%d bytes)" % (name, len(data)))
        if name.lower().endswith(".xml"):
            show_xml(name, data)
        elif name.lower().endswith(".csv"):
            show_csv(name, data)

    print("\n  the archive %s:" % archive)
    try:
        with zipfile.ZipFile(archive) as packed:
            entries = {info.filename: packed.read(info) for info in packed.infolist()}
    except (OSError, zipfile.BadZipFile) as error:
        fault("the archive cannot be read: %s" % error)
        entries = {}
    for entry, data in sorted(entries.items()):
        print("    %-40s %8d bytes" % (entry, len(data)))
    if not entries:
        fault("the archive holds no export file")
    for entry in entries:
        if entry not in exports:
            fault("the archive holds %s, which is no export file" % entry)
    for name, data in exports.items():
        recent = os.path.getmtime(os.path.join(export_folder, name)) >= since
        if (recent or name in entries) and entries.get(name) != data:
            fault("the archive lacks %s as written" % name)

    print("\n  the upload folder %s:" % upload_folder)
    uploaded = sorted(os.listdir(upload_folder)) if os.path.isdir(upload_folder) else []
    for name in uploaded:
        print("    %-40s %8d bytes" % (name, os.path.getsize(os.path.join(upload_folder, name))))
    expected = {name: len(data) for name, data in exports.items()}
    if os.path.isfile(archive):
        expected[os.path.basename(archive)] = os.path.getsize(archive)
    for name, size in sorted(expected.items()):
        path = os.path.join(upload_folder, name)
        if not os.path.isfile(path) or os.path.getsize(path) != size:
            fault("the upload folder lacks %s with %d bytes" % (name, size))

    if faults:
        print("\n  %d fault(s) in the exports" % len(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

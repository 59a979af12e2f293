#!/usr/bin/env python3
"""Writes the zip extractor's seed archives into corpus/zip (run from anywhere).

Sound archives (files, folders, stored and deflated entries, replacing what
the target holds) beside hostile ones (a step out, absolute paths, links,
special files, a file where the target has a folder, two entries of one
name, a NUL byte in a name, a cut-off archive).
"""
import io
import warnings
import os
import stat
import zipfile

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "zip")


def archive(entries):
    """entries: (name, data, mode or None, stored) tuples."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as z:
        for name, data, mode, stored in entries:
            info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_STORED if stored else zipfile.ZIP_DEFLATED
            if mode is not None:
                info.create_system = 3  # Unix: the mode sits in the high half
                info.external_attr = mode << 16
            z.writestr(info, data)
    return buffer.getvalue()


def entry(name, data=b"", mode=None, stored=False):
    return (name, data, mode, stored)


SEEDS = {
    "content": [entry("index.html", b"<p>new</p>"), entry("css/app.css", b"p { color: red }"),
                entry("js/app.js", b"console.log(1)" * 20)],
    "stored": [entry("a.txt", b"stored", stored=True), entry("b/c.txt", b"also", stored=True)],
    "folders": [entry("d/", mode=stat.S_IFDIR | 0o755), entry("d/e/", mode=stat.S_IFDIR | 0o755),
                entry("d/e/f.txt", b"f")],
    "replace": [entry("sub/keep.txt", b"replaced"), entry("empty/now.txt", b"filled")],
    "unix-modes": [entry("x.sh", b"#!/bin/sh\n", mode=stat.S_IFREG | 0o755)],
    "empty": [],
    "duplicate": [entry("twice.txt", b"one"), entry("twice.txt", b"two")],
    "duplicate-spelled-otherwise": [entry("a/b.txt", b"one"), entry("a//b.txt", b"two"), entry("./a/b.txt", b"three")],
    "zeros": [entry("zeros.bin", bytes(256 * 1024))],
    "dot-dot": [entry("../evil.txt", b"out")],
    "dot-dot-inside": [entry("a/../../evil.txt", b"out")],
    "absolute": [entry("/tmp/evil.txt", b"out")],
    "backslash": [entry("..\\evil.txt", b"out")],
    "drive": [entry("C:evil.txt", b"out")],
    "link": [entry("index.html", b"<p>new</p>"), entry("link", b"/etc", mode=stat.S_IFLNK | 0o777)],
    "fifo": [entry("pipe", b"", mode=stat.S_IFIFO | 0o644)],
    "file-over-folder": [entry("sub", b"a file where a folder is")],
    "folder-over-file": [entry("index.html/inner.txt", b"a folder where a file is")],
}


def main():
    warnings.simplefilter("ignore")  # the duplicate entry is meant
    os.makedirs(OUT, exist_ok=True)
    for name, entries in SEEDS.items():
        with open(os.path.join(OUT, name + ".zip"), "wb") as f:
            f.write(archive(entries))
    whole = archive(SEEDS["content"])
    with open(os.path.join(OUT, "cut-off.zip"), "wb") as f:
        f.write(whole[: len(whole) // 2])
    # A NUL byte in a name: written with a stand-in, which the writer would
    # otherwise cut the name at, and put in place in the header and the
    # directory.
    nul = archive([entry("index.html", b"<p>new</p>"), entry("evil#name.txt", b"x")])
    with open(os.path.join(OUT, "nul-name.zip"), "wb") as f:
        f.write(nul.replace(b"evil#name", b"evil\0name"))


if __name__ == "__main__":
    main()

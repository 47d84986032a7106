#!/usr/bin/env python3
"""Packs a demo directory into a zip archive, its files in the directory's own order.

The show goes through a directory in the order the system lists it; the page lists an
unpacked archive in the archive's order. Packed this way, the page sees the demo as the
Linux program sees the directory. Hidden files are left out.

    zip_demo.py DEMO_DIR OUT.zip
"""
import os
import sys
import zipfile


def zip_demo(demo_dir, out_path):
    with zipfile.ZipFile(out_path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for name in os.listdir(demo_dir):  # the directory's order, unsorted
            path = os.path.join(demo_dir, name)
            if name.startswith(".") or not os.path.isfile(path):
                continue
            archive.write(path, name)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: zip_demo.py DEMO_DIR OUT.zip")
    zip_demo(sys.argv[1], sys.argv[2])

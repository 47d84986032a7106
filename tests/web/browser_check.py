#!/usr/bin/env python3
"""The show in a real browser: the same timeline as tuikekone-render, and the page plays.

Serves the browser build on a free local port and opens it in Debian's chromium (headless):
- index.html?mode=headless gives in <pre id="timeline"> the same JSON, field by field, as
  `tuikekone-render --timeline` on the same directory: for the bundled example demo, and for a
  second demo made from it with other names (other effects), a module from Debian's
  tecnoballz-data and no closing text (virtual time, --dump-dom);
- the page plays the example demo to its end (virtual time);
- in real time, driven through the DevTools protocol: a plain-copy picture in the page's
  canvas at 1600x1200 is, pixel for pixel, the frame tuikekone-render draws at that size; a
  demo without a description file asks for the name in the page's text screen, Esc held stops
  the show (exit code 1), and the page offers the new file_id.diz with that name in it; a
  demo's folder or its .zip dropped onto the page, then a click, starts the show.

    browser_check.py BUILD_WEB_DIR TUIKEKONE_RENDER

Exits 0 when all is as it should be, 1 otherwise, and 0 with a "SKIPPED" line when chromium
is not installed or cannot start here.
"""
import hashlib
import html
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chromium_site import (CHROMIUM_FLAGS, chromium_binary, make_site, run_chromium,  # noqa: E402
                           serve, why_chromium_cannot_start)
from devtools_pipe import Browser, DevToolsError  # noqa: E402
from zip_demo import zip_demo  # noqa: E402

SECOND_MODULE = "/usr/share/games/tecnoballz/musics/area2-game.mod"
# The second demo's pictures: the example's pictures under names that choose other effects.
SECOND_PICTURES = {
    "plasma01.pcx": "PLASMA5X.PCX",
    "vilkku.pcx": "KUVA_1.PCX",
    "pyörii.pcx": "PYÖRII22.PCX",
    "liukuu.pcx": "sunset.pcx",
    "mitään.pcx": "VILKKU77.PCX",
}
# Five by six times 320x200: the page's 4:3 area enlarged by whole factors alone.
PAGE_SIZE = (1600, 1200)
TYPED_NAME = "Testi 7"


class CheckFailed(Exception):
    pass


# --- Demos --------------------------------------------------------------------------------

def demo_from_example(example, target, pictures, extra=()):
    """A demo of some of the example's files, under the names given: {old: new}."""
    os.makedirs(target)
    for old, new in pictures.items():
        shutil.copyfile(os.path.join(example, old), os.path.join(target, new))
    for path, name in extra:
        shutil.copyfile(path, os.path.join(target, name))
    return target


class Cp437ZipInfo(zipfile.ZipInfo):
    __slots__ = ()

    def _encodeFilenameFlags(self):
        return self.filename.encode("cp437"), self.flag_bits & ~0x800


def zip_as_dos_did(demo_dir, out_path):
    """The demo in one folder of a zip archive as a DOS packer made it: files stored, names in
    code page 437 (no UTF-8 flag)."""

    with zipfile.ZipFile(out_path, "w", zipfile.ZIP_STORED) as archive:
        for name in os.listdir(demo_dir):
            info = Cp437ZipInfo("DEMO/" + name.upper(), date_time=(1996, 5, 4, 12, 0, 0))
            with open(os.path.join(demo_dir, name), "rb") as f:
                archive.writestr(info, f.read())


# --- The lock-step timeline ---------------------------------------------------------------

def browser_timeline(binary, profile, url):
    run = run_chromium(binary, profile, url, 120_000)
    match = re.search(r'<pre id="timeline">(.*?)</pre>', run.stdout, re.S)
    if match is None:
        raise CheckFailed(f"no timeline element in the page (chromium exit {run.returncode}): "
                          f"{run.stderr.strip()[-500:]}")
    text = html.unescape(match.group(1))
    if not text.startswith("{"):
        raise CheckFailed(f"the page gave no timeline: {text[:300]!r}")
    return json.loads(text)


def render(render_binary, demo_dir, *options):
    subprocess.run([render_binary, demo_dir, "--no-progress", *options], check=True,
                   timeout=300, stdout=subprocess.DEVNULL)


def render_timeline(render_binary, demo_dir, out_path):
    render(render_binary, demo_dir, "--timeline", out_path)
    with open(out_path, encoding="utf-8") as f:
        return json.load(f)


def differences(native, browser):
    """Every field that differs, named by where it is."""
    found = []
    if browser.get("exit_code") != native.get("exit_code"):
        found.append(f"exit_code: {browser.get('exit_code')!r} != {native.get('exit_code')!r}")
    if browser.get("text_screen") != native.get("text_screen"):
        found.append(f"text_screen:\n  browser {browser.get('text_screen')!r}\n"
                     f"  native  {native.get('text_screen')!r}")
    ours, theirs = browser.get("pictures", []), native.get("pictures", [])
    if len(ours) != len(theirs):
        found.append(f"pictures: {len(ours)} in the browser, {len(theirs)} native")
    for i, (b, n) in enumerate(zip(ours, theirs)):
        for key in sorted(set(b) | set(n)):
            if b.get(key) != n.get(key):
                found.append(f"pictures[{i}] ({n.get('file')}).{key}: "
                             f"{b.get(key)!r} != {n.get(key)!r}")
    for key in sorted((set(browser) | set(native)) - {"pictures", "text_screen", "exit_code"}):
        if browser.get(key) != native.get(key):
            found.append(f"{key}: {browser.get(key)!r} != {native.get(key)!r}")
    return found


def check_timeline(binary, tmp, url, demo_dir, render_binary):
    native = render_timeline(render_binary, demo_dir, os.path.join(tmp, "native.json"))
    found = differences(native, browser_timeline(binary, os.path.join(tmp, "profile"), url))
    if found:
        raise CheckFailed("\n  ".join(["the timelines differ:"] + found))
    return f"{len(native['pictures'])} pictures, exit code {native['exit_code']}"


# --- The page playing ---------------------------------------------------------------------

def check_played_to_the_end(binary, tmp, url):
    run = run_chromium(binary, os.path.join(tmp, "profile"), url, 3_000_000,
                       ["--autoplay-policy=no-user-gesture-required"])
    match = re.search(r'<div id="note">(.*?)</div>', run.stdout, re.S)
    note = html.unescape(match.group(1)) if match else "(no note element)"
    if "the show ended (exit code 0)" not in note:
        raise CheckFailed(f"the page did not play the show to its end: {note!r}")
    return "ended with exit code 0"


def png_rgb(path):
    """The pixels of an 8-bit PNG (palette, RGB or RGBA; not interlaced) as RGB bytes, and
    its size."""
    with open(path, "rb") as f:
        data = f.read()
    at, idat, palette = 8, b"", b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 3, 6) or interlace:
                raise CheckFailed(f"{path}: not an 8-bit PNG of a kind read here")
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    channels = {2: 3, 3: 1, 6: 4}[colour]
    stride = width * channels
    raw = zlib.decompress(idat)
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        if colour == 3:
            rows.append(b"".join(palette[3 * i:3 * i + 3] for i in line))
        else:
            rows.append(bytes(line) if channels == 3 else
                        bytes(b for j, b in enumerate(line) if j % 4 != 3))
        previous = line
    return b"".join(rows), (width, height)


CANVAS_RGB_SHA256 = """(async () => {
  const c = document.getElementById('screen');
  const rgba = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  const rgb = new Uint8Array(c.width * c.height * 3);
  for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) {
    rgb[j] = rgba[i]; rgb[j + 1] = rgba[i + 1]; rgb[j + 2] = rgba[i + 2];
  }
  const hash = new Uint8Array(await crypto.subtle.digest('SHA-256', rgb));
  return c.width + 'x' + c.height + ' ' + [...hash].map((b) => b.toString(16).padStart(2, '0')).join('');
})()"""


def check_plain_picture(browser, base, plain_dir, render_binary, tmp):
    frames = os.path.join(tmp, "frames")
    timeline = os.path.join(tmp, "plain.json")
    render(render_binary, plain_dir, "--frames", frames, "--size", "%dx%d" % PAGE_SIZE,
           "--seconds", "3", "--timeline", timeline)
    with open(timeline, encoding="utf-8") as f:
        first = json.load(f)["pictures"][0]
    # A refresh well inside the picture's time: a plain copy is the same at every refresh.
    rgb, size = png_rgb(os.path.join(frames, "%06d.png" % (first["start_refresh"] + 35)))
    want = "%dx%d %s" % (*size, hashlib.sha256(rgb).hexdigest())

    browser.navigate(f"{base}?zip=plain.zip&start=auto")
    browser.wait_for("typeof showRunning !== 'undefined' && showRunning", 20)
    seen = None
    for _ in range(60):  # the picture stays for about seven seconds
        seen = browser.evaluate(CANVAS_RGB_SHA256)
        if seen == want:
            return f"the canvas, {seen.split()[0]}, is the render's frame pixel for pixel"
        browser.evaluate("new Promise((r) => setTimeout(r, 100))")
    raise CheckFailed(f"the canvas never showed the render's frame: last {seen}, wanted {want}")


DOWNLOAD = """(async () => {
  const link = document.querySelector('#note a[download]');
  if (!link) return null;
  const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
  return { name: link.download, bytes: [...bytes] };
})()"""


def check_name_step(browser, base):
    browser.navigate(f"{base}?zip=nodiz.zip&start=auto")
    browser.wait_for("typeof showRunning !== 'undefined' && showRunning", 20)
    # The keys wait for the prompt in the page's queue, as typed-ahead keys do at a console.
    browser.type_text(TYPED_NAME)
    browser.wait_for("frame.width === 320", 20)  # the name taken, the show goes on
    browser.key("Escape", "Escape", "\x1b")  # held down, never let go
    browser.wait_for("!showRunning", 20)
    browser.key("Escape", "Escape", down=False)
    note = browser.evaluate("document.getElementById('note').textContent")
    if "exit code 1" not in note:
        raise CheckFailed(f"Esc held did not stop the show with exit code 1: {note!r}")
    download = browser.evaluate(DOWNLOAD)
    if download is None:
        raise CheckFailed(f"no file_id.diz offered for download: {note!r}")
    content = bytes(download["bytes"])
    if download["name"].lower() != "file_id.diz" or TYPED_NAME.encode() not in content:
        raise CheckFailed(f"the offered {download['name']} does not hold the name: {content[:200]!r}")
    return f"{download['name']} offered, {len(content)} bytes with the typed name"


def check_drop(browser, base, path):
    browser.navigate(base)
    browser.wait_for("typeof program !== 'undefined' && program !== null", 20)
    middle = (PAGE_SIZE[0] // 2, PAGE_SIZE[1] // 2)
    browser.drop_files([path], *middle)
    browser.wait_for("note.textContent.includes('click to start')", 20)
    browser.click(*middle)
    browser.wait_for("showRunning && frame.width === 320", 20)  # a picture on the screen
    browser.key("Escape", "Escape", "\x1b")
    browser.wait_for("!showRunning", 20)
    browser.key("Escape", "Escape", down=False)
    return "a click started the show, Esc held stopped it"


# --- The run ------------------------------------------------------------------------------

def main():
    if len(sys.argv) != 3:
        sys.exit("usage: browser_check.py BUILD_WEB_DIR TUIKEKONE_RENDER")
    build_web, render_binary = (os.path.abspath(a) for a in sys.argv[1:])
    example = os.path.join(build_web, "work", "example")
    for needed in ("index.html", "page.js", "tuikekone.js", "tuikekone.wasm", "example.zip"):
        if not os.path.isfile(os.path.join(build_web, needed)):
            sys.exit(f"browser check: {build_web}/{needed} is missing (run scripts/build-web.sh)")
    if not os.path.isfile(SECOND_MODULE):
        sys.exit(f"browser check: {SECOND_MODULE} is missing (scripts/install-deps.sh test)")

    with tempfile.TemporaryDirectory(prefix="tk-web-") as tmp:
        binary = chromium_binary()
        reason = why_chromium_cannot_start(binary, os.path.join(tmp, "probe-profile"))
        if reason:
            print(f"browser check: SKIPPED, the browser cannot start: {reason}")
            return 0

        site = os.path.join(tmp, "site")
        make_site(build_web, site)
        second = demo_from_example(example, os.path.join(tmp, "second"), SECOND_PICTURES,
                                   [(SECOND_MODULE, "GAME.MOD")])
        plain = demo_from_example(example, os.path.join(tmp, "plain"),
                                  {n: n for n in ("mitään.pcx", "tuike.mod", "file_id.diz")})
        nodiz = demo_from_example(example, os.path.join(tmp, "nodiz"),
                                  {n: n for n in os.listdir(example) if n.lower() != "file_id.diz"})
        for demo in (second, plain, nodiz):
            zip_demo(demo, os.path.join(site, os.path.basename(demo) + ".zip"))
        zip_as_dos_did(example, os.path.join(site, "dos.zip"))

        server = serve(site)
        base = f"http://127.0.0.1:{server.server_address[1]}/index.html"
        checks = [
            ("timeline, example demo",
             lambda: check_timeline(binary, tmp, f"{base}?demo=example&mode=headless", example,
                                    render_binary)),
            ("timeline, second demo",
             lambda: check_timeline(binary, tmp, f"{base}?zip=second.zip&mode=headless", second,
                                    render_binary)),
            ("timeline, example demo from a DOS zip (a folder, stored, code page 437 names)",
             lambda: check_timeline(binary, tmp, f"{base}?zip=dos.zip&mode=headless", example,
                                    render_binary)),
            ("the page plays the example demo",
             lambda: check_played_to_the_end(binary, tmp, f"{base}?demo=example&start=auto")),
        ]
        browser = None
        try:
            failed = run_checks(checks)
            browser = Browser(binary, os.path.join(tmp, "live-profile"),
                              CHROMIUM_FLAGS + ["--autoplay-policy=no-user-gesture-required"])
            browser.open_page(*PAGE_SIZE)
            failed |= run_checks([
                ("a plain-copy picture in the canvas",
                 lambda: check_plain_picture(browser, base, plain, render_binary, tmp)),
                ("the name step and Esc in the page", lambda: check_name_step(browser, base)),
                ("the example demo's folder dropped onto the page",
                 lambda: check_drop(browser, base, example)),
                ("example.zip dropped onto the page",
                 lambda: check_drop(browser, base, os.path.join(build_web, "example.zip"))),
            ])
        finally:
            if browser:
                browser.close()
            server.shutdown()
        return 1 if failed else 0


def run_checks(checks):
    failed = False
    for label, check in checks:
        try:
            print(f"browser check, {label}: {check()}")
        except (CheckFailed, DevToolsError) as e:
            failed = True
            print(f"browser check, {label}: FAILED\n  {e}")
        sys.stdout.flush()
    return failed


if __name__ == "__main__":
    sys.exit(main())

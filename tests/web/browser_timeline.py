#!/usr/bin/env python3
"""The show in a real browser gives the same timeline as tuikekone-render, and plays.

Serves the browser build on a free local port, opens index.html?mode=headless in Debian's
chromium (headless, virtual time, --dump-dom), takes the JSON the page writes into
<pre id="timeline"> and compares it field by field with `tuikekone-render --timeline` on the
same demo directory: the bundled example demo, and a second demo made from it with other
names (other effects), a module from Debian's tecnoballz-data and no closing text. Then the page plays the example demo as a user sees it (real sound clock,
yielding to the page at every wait) to its end, under chromium's virtual time.

    browser_timeline.py BUILD_WEB_DIR TUIKEKONE_RENDER

Exits 0 when every timeline matches, 1 on a difference, and 0 with a "SKIPPED" line when
chromium is not installed or cannot start here.
"""
import functools
import html
import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zip_demo import zip_demo  # noqa: E402

CHROMIUM_FLAGS = ["--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
                  "--disable-extensions", "--mute-audio"]
BROWSER_TIMEOUT_S = 600
SECOND_MODULE = "/usr/share/games/tecnoballz/musics/area2-game.mod"
# The second demo's pictures: the example's pictures under names that choose other effects.
SECOND_PICTURES = {
    "plasma01.pcx": "PLASMA5X.PCX",
    "vilkku.pcx": "KUVA_1.PCX",
    "pyörii.pcx": "PYÖRII22.PCX",
    "liukuu.pcx": "sunset.pcx",
    "mitään.pcx": "VILKKU77.PCX",
}


def chromium_binary():
    return os.environ.get("TK_CHROMIUM") or shutil.which("chromium")


def run_chromium(binary, profile, url, budget_ms):
    return subprocess.run(
        [binary, *CHROMIUM_FLAGS, f"--user-data-dir={profile}",
         f"--virtual-time-budget={budget_ms}", "--dump-dom", url],
        capture_output=True, text=True, timeout=BROWSER_TIMEOUT_S)


def why_chromium_cannot_start(binary, profile):
    if binary is None:
        return "chromium is not installed (scripts/install-deps.sh web installs it)"
    try:
        probe = run_chromium(binary, profile, "about:blank", 100)
    except (OSError, subprocess.TimeoutExpired) as e:
        return f"{binary}: {e}"
    if probe.returncode != 0 or "<html" not in probe.stdout:
        last = (probe.stderr.strip().splitlines() or ["no output"])[-1]
        return f"{binary} exits with {probe.returncode}: {last}"
    return None


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    """python3 -m http.server's handler, quiet, with WebAssembly's own type."""

    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def log_message(self, *args):
        pass


def serve(site):
    handler = functools.partial(SiteHandler, directory=site)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def browser_timeline(binary, profile, url):
    run = run_chromium(binary, profile, url, 120_000)
    match = re.search(r'<pre id="timeline">(.*?)</pre>', run.stdout, re.S)
    if match is None:
        raise AssertionError(f"no timeline element in the page (chromium exit {run.returncode}): "
                             f"{run.stderr.strip()[-500:]}")
    text = html.unescape(match.group(1))
    if not text.startswith("{"):
        raise AssertionError(f"the page gave no timeline: {text[:300]!r}")
    return json.loads(text)


def played_to_the_end(binary, profile, url):
    """The page's own line after the show, or an AssertionError saying what it showed."""
    run = subprocess.run(
        [binary, *CHROMIUM_FLAGS, f"--user-data-dir={profile}",
         "--autoplay-policy=no-user-gesture-required", "--virtual-time-budget=3000000",
         "--dump-dom", url],
        capture_output=True, text=True, timeout=BROWSER_TIMEOUT_S)
    match = re.search(r'<div id="note">(.*?)</div>', run.stdout, re.S)
    note = html.unescape(match.group(1)) if match else "(no note element)"
    if "the show ended (exit code 0)" not in note:
        raise AssertionError(f"the page did not play the show to its end: {note!r}")
    return note


def render_timeline(render, demo_dir, out_path):
    subprocess.run([render, demo_dir, "--timeline", out_path], check=True, timeout=300)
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
                found.append(f"pictures[{i}] ({n.get('file')}).{key}: {b.get(key)!r} != {n.get(key)!r}")
    for key in sorted((set(browser) | set(native)) - {"pictures", "text_screen", "exit_code"}):
        if browser.get(key) != native.get(key):
            found.append(f"{key}: {browser.get(key)!r} != {native.get(key)!r}")
    return found


def make_second_demo(example, target):
    os.makedirs(target)
    for old, new in SECOND_PICTURES.items():
        shutil.copyfile(os.path.join(example, old), os.path.join(target, new))
    shutil.copyfile(SECOND_MODULE, os.path.join(target, "GAME.MOD"))


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: browser_timeline.py BUILD_WEB_DIR TUIKEKONE_RENDER")
    build_web, render = (os.path.abspath(a) for a in sys.argv[1:])
    example = os.path.join(build_web, "work", "example")
    for needed in ("index.html", "page.js", "tuikekone.js", "tuikekone.wasm", "example.zip"):
        if not os.path.isfile(os.path.join(build_web, needed)):
            sys.exit(f"browser timeline: {build_web}/{needed} is missing (run scripts/build-web.sh)")

    with tempfile.TemporaryDirectory(prefix="tk-web-") as tmp:
        binary = chromium_binary()
        reason = why_chromium_cannot_start(binary, os.path.join(tmp, "probe-profile"))
        if reason:
            print(f"browser timeline: SKIPPED, the browser cannot start: {reason}")
            return 0

        site = os.path.join(tmp, "site")
        os.makedirs(site)
        for name in os.listdir(build_web):
            if name != "work":
                os.symlink(os.path.join(build_web, name), os.path.join(site, name))
        second = os.path.join(tmp, "second")
        make_second_demo(example, second)
        zip_demo(second, os.path.join(site, "second.zip"))

        server = serve(site)
        base = f"http://127.0.0.1:{server.server_address[1]}/index.html"
        cases = [("example demo", f"{base}?demo=example&mode=headless", example),
                 ("second demo", f"{base}?zip=second.zip&mode=headless", second)]
        failed = False
        try:
            for label, url, demo_dir in cases:
                native = render_timeline(render, demo_dir, os.path.join(tmp, "native.json"))
                try:
                    browser = browser_timeline(binary, os.path.join(tmp, "profile"), url)
                    found = differences(native, browser)
                except AssertionError as e:
                    found = [str(e)]
                if found:
                    failed = True
                    print(f"browser timeline, {label}: DIFFERS")
                    for line in found:
                        print("  " + line)
                else:
                    print(f"browser timeline, {label}: the same "
                          f"({len(native['pictures'])} pictures, exit code {native['exit_code']})")
            try:
                played_to_the_end(binary, os.path.join(tmp, "profile"),
                                  f"{base}?demo=example&start=auto")
                print("browser, example demo played in the page: ended with exit code 0")
            except AssertionError as e:
                failed = True
                print(f"browser, example demo played in the page: FAILED\n  {e}")
        finally:
            server.shutdown()
        return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

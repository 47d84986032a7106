"""What the browser checks share: Debian's chromium, whether it can start here, and the
browser build served on a free local port as `python3 -m http.server` serves it."""
import functools
import http.server
import os
import shutil
import subprocess
import threading

CHROMIUM_FLAGS = ["--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
                  "--disable-extensions", "--mute-audio"]
BROWSER_TIMEOUT_S = 600


def chromium_binary():
    return os.environ.get("TK_CHROMIUM") or shutil.which("chromium")


def run_chromium(binary, profile, url, budget_ms, extra_flags=()):
    """chromium --dump-dom on `url` after `budget_ms` of the page's virtual time."""
    return subprocess.run(
        [binary, *CHROMIUM_FLAGS, *extra_flags, f"--user-data-dir={profile}",
         f"--virtual-time-budget={budget_ms}", "--dump-dom", url],
        capture_output=True, text=True, timeout=BROWSER_TIMEOUT_S)


def why_chromium_cannot_start(binary, profile):
    """None when chromium runs a page here, else why not."""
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
    """Serves the folder `site` on 127.0.0.1 until shutdown(); returns the server."""
    handler = functools.partial(SiteHandler, directory=site)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def make_site(build_web, site):
    """A folder serving the browser build's files, to which a check adds its own demos."""
    os.makedirs(site)
    for name in os.listdir(build_web):
        if name != "work":
            os.symlink(os.path.join(build_web, name), os.path.join(site, name))

"""Headless Chromium (Debian's), driven through its DevTools protocol over a
pipe, and a site served on 127.0.0.1 for it: what the browser tests
(tests/web) and the browser benchmark (bench/web_figures.py) start, each
stopped by its process id at the end.
"""

import base64
import json
import os
import queue
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def stop_process(process, grace=5.0):
    """Stops a child by its process id: asked first, then killed."""
    if process.poll() is not None:
        return
    os.kill(process.pid, signal.SIGTERM)
    try:
        process.wait(grace)
    except subprocess.TimeoutExpired:
        os.kill(process.pid, signal.SIGKILL)
        process.wait()


class SiteServer:
    """The site folder served on 127.0.0.1 by site_server.py."""

    def __init__(self, folder):
        self.process = subprocess.Popen(
            [sys.executable, os.path.join(HERE, "site_server.py"), folder],
            stdout=subprocess.PIPE, text=True)
        self.port = int(self.process.stdout.readline())
        self.origin = f"http://127.0.0.1:{self.port}"

    def url(self, path):
        return f"{self.origin}/{path}"

    def close(self):
        stop_process(self.process)
        self.process.stdout.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class ProtocolError(RuntimeError):
    pass


class Chromium:
    """One headless browser with one page. Commands go to the page's session
    unless told otherwise; events are kept in order for `wait_event`."""

    def __init__(self, width=800, height=600, scale=1.0, extra_args=()):
        self.profile = tempfile.mkdtemp(prefix="yox-chromium-")
        commands_read, self._commands = os.pipe()
        self._replies, replies_write = os.pipe()

        def on_pipes():
            a, b = os.dup(commands_read), os.dup(replies_write)
            os.dup2(a, 3)
            os.dup2(b, 4)

        args = [shutil.which("chromium") or "chromium", "--headless=new",
                "--remote-debugging-pipe", f"--user-data-dir={self.profile}",
                "--no-first-run", "--no-default-browser-check", "--disable-gpu",
                "--disable-extensions", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--mute-audio",
                "--hide-scrollbars", *extra_args, "about:blank"]
        # Chromium's sandbox refuses to run as root.
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        self.process = subprocess.Popen(args, preexec_fn=on_pipes, pass_fds=(3, 4),
                                        stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        os.close(commands_read)
        os.close(replies_write)
        self._next_id = 0
        self._pending = {}
        self._events = queue.Queue()
        self._lock = threading.Lock()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        # What the page's console printed, and the URLs it asked for (with
        # Network.enable), since the last open().
        self.console = []
        self.requests = []
        self._console_lock = threading.Lock()
        self.session = None
        target = self.call("Target.createTarget", {"url": "about:blank"}, session=False)
        attached = self.call("Target.attachToTarget",
                             {"targetId": target["targetId"], "flatten": True},
                             session=False)
        self.session = attached["sessionId"]
        self.call("Runtime.enable")
        self.call("Page.enable")
        self.set_viewport(width, height, scale)

    def _read(self):
        buffer = b""
        while True:
            try:
                chunk = os.read(self._replies, 1 << 16)
            except OSError:
                chunk = b""
            if not chunk:
                break
            buffer += chunk
            while b"\0" in buffer:
                message, buffer = buffer.split(b"\0", 1)
                self._dispatch(json.loads(message))
        with self._lock:
            for waiter in self._pending.values():
                waiter.put({"error": {"message": "the browser went away"}})

    def _dispatch(self, message):
        if "id" in message:
            with self._lock:
                waiter = self._pending.pop(message["id"], None)
            if waiter:
                waiter.put(message)
            return
        if message.get("method") == "Runtime.consoleAPICalled":
            args = message["params"]["args"]
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in args)
            with self._console_lock:
                self.console.append(text)
        elif message.get("method") == "Network.requestWillBeSent":
            with self._console_lock:
                self.requests.append(message["params"]["request"]["url"])
        self._events.put(message)

    def call(self, method, params=None, session=True, timeout=30.0):
        with self._lock:
            self._next_id += 1
            ident = self._next_id
            waiter = queue.Queue()
            self._pending[ident] = waiter
        message = {"id": ident, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self._commands, json.dumps(message).encode() + b"\0")
        try:
            reply = waiter.get(timeout=timeout)
        except queue.Empty:
            raise ProtocolError(f"{method}: no answer in {timeout} s") from None
        if "error" in reply:
            raise ProtocolError(f"{method}: {reply['error'].get('message')}")
        return reply.get("result", {})

    def wait_event(self, method, timeout=30.0):
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise ProtocolError(f"no {method} in {timeout} s")
            try:
                event = self._events.get(timeout=left)
            except queue.Empty:
                continue
            if event.get("method") == method:
                return event["params"]

    def set_viewport(self, width, height, scale=1.0):
        self.call("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": scale,
                   "mobile": False})

    def open(self, url):
        """Navigates to the URL and waits until the page has loaded."""
        with self._console_lock:
            self.console = []
            self.requests = []
        while True:
            try:
                self._events.get_nowait()
            except queue.Empty:
                break
        self.call("Page.navigate", {"url": url})
        self.wait_event("Page.loadEventFired")

    def evaluate(self, expression, timeout=30.0):
        """The value of a JavaScript expression (promises awaited)."""
        result = self.call("Runtime.evaluate",
                           {"expression": expression, "awaitPromise": True,
                            "returnByValue": True}, timeout=timeout)
        if "exceptionDetails" in result:
            raise ProtocolError(f"{expression[:60]}...: "
                                f"{result['exceptionDetails'].get('text')} "
                                f"{result['exceptionDetails'].get('exception', {}).get('description', '')}")
        return result["result"].get("value")

    def wait_for(self, expression, timeout=30.0):
        """Waits until the expression is true; its last value."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise ProtocolError(f"not true within {timeout} s: {expression}")
            time.sleep(0.02)

    def console_lines(self):
        with self._console_lock:
            return list(self.console)

    def key(self, key, code=None, key_code=0, modifiers=0, text=None):
        """Presses and releases one key."""
        down = {"type": "rawKeyDown" if text is None else "keyDown", "key": key,
                "code": code or key, "windowsVirtualKeyCode": key_code,
                "modifiers": modifiers}
        if text is not None:
            down["text"] = text
        self.call("Input.dispatchKeyEvent", down)
        self.call("Input.dispatchKeyEvent", {"type": "keyUp", "key": key, "code": code or key,
                                             "windowsVirtualKeyCode": key_code,
                                             "modifiers": modifiers})

    def mouse(self, kind, x, y, buttons=0, button="none", **extra):
        self.call("Input.dispatchMouseEvent",
                  {"type": kind, "x": x, "y": y, "button": button, "buttons": buttons,
                   "clickCount": 1 if kind in ("mousePressed", "mouseReleased") else 0,
                   **extra})

    def click(self, x, y):
        self.mouse("mouseMoved", x, y)
        self.mouse("mousePressed", x, y, buttons=1, button="left")
        self.mouse("mouseReleased", x, y, buttons=0, button="left")

    def canvas_pixels(self, element_id="yox-canvas"):
        """The canvas's pixels as (width, height, RGB bytes)."""
        data = self.evaluate(f"""(() => {{
            const c = document.getElementById('{element_id}');
            const rgba = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            const rgb = new Uint8Array(c.width * c.height * 3);
            for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) {{
              rgb[j] = rgba[i]; rgb[j + 1] = rgba[i + 1]; rgb[j + 2] = rgba[i + 2];
            }}
            let text = '';
            for (let i = 0; i < rgb.length; i += 8192) {{
              text += String.fromCharCode.apply(null, rgb.subarray(i, i + 8192));
            }}
            return [c.width, c.height, btoa(text)];
        }})()""")
        return data[0], data[1], base64.b64decode(data[2])

    def screenshot(self, path):
        shot = self.call("Page.captureScreenshot", {"format": "png"})
        with open(path, "wb") as out:
            out.write(base64.b64decode(shot["data"]))

    def close(self):
        try:
            self.call("Browser.close", session=False, timeout=5.0)
        except ProtocolError:
            pass
        try:
            self.process.wait(5.0)
        except subprocess.TimeoutExpired:
            pass
        stop_process(self.process)
        os.close(self._commands)
        self._reader.join(5.0)
        os.close(self._replies)
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

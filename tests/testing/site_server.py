"""Serves a folder of static files on 127.0.0.1, on the port given or on a
free one, and prints the port on its first line once it listens: the site
as any web server would serve it, for the browser tests and the benchmarks.

    python3 site_server.py FOLDER [PORT]
"""

import functools
import http.server
import sys


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    # WebAssembly is compiled while it loads only when served as such.
    extensions_map = {".wasm": "application/wasm", ".js": "text/javascript",
                      ".ttf": "font/ttf", ".yox": "text/plain"}

    def log_message(self, format, *args):
        pass


def main():
    folder = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    handler = functools.partial(QuietHandler, directory=folder)
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        print(server.server_address[1], flush=True)
        server.serve_forever()


if __name__ == "__main__":
    main()

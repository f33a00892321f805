#!/usr/bin/env python3
"""Serves the built page (build-web/) over HTTP, with the types browsers insist on for WebAssembly and
the manifest, and no caching by the browser itself (the page's service worker keeps the offline copy)."""
import argparse
import functools
import http.server
import socket


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".webmanifest": "application/manifest+json",
        ".data": "application/octet-stream",
        ".zip": "application/zip",
    }

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--dir", required=True)
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8080)
    args = parser.parse_args()
    handler = functools.partial(PageHandler, directory=args.dir)
    server = http.server.ThreadingHTTPServer((args.bind, args.port), handler)
    print(f"web: serving {args.dir} on http://{args.bind}:{args.port}/ (Ctrl-C stops)")
    if args.bind == "0.0.0.0":
        print(f"web: from another device on this network: http://{socket.gethostname()}:{args.port}/")
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""The exported web page in a real browser: headless Chromium, driven over
WebDriver by chromedriver, shows every line and mark anchor of the document,
and a screenshot shows the PC's colours in the cells where the viewer shows
them. Standard library only.

Usage: exported_page.py VELOR_PROGRAM WORK_FOLDER
"""
import base64
import json
import os
import socket
import struct
import subprocess
import sys
import time
import urllib.request
import zlib

BLOCK = b"\xdb"  # code page 437: a full block, all of its cell in its colour
RED, BLUE, YELLOW, MAGENTA = (0xAA, 0x00, 0x00), (0x00, 0x00, 0xAA), (0xFF, 0xFF, 0x55), (0xAA, 0x00, 0xAA)

DOCUMENT = (
    b"~F7~\r\nA guide to the colours\r\n~MARK~\r\nhidden by the jump\r\n"
    b"~CHARTBEGIN~\r\n^ " + BLOCK * 20 + b"\r\n" + BLOCK * 60 + b"\r\n~CHARTEND~\r\n"
    b"~MARK~\r\n~F14~\r\nYellow <script>alert(1)</script>\r\nlast line\r\n"
)


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def call(port, method, path, body=None):
    data = json.dumps(body).encode() if body is not None else None
    request = urllib.request.Request("http://127.0.0.1:%d%s" % (port, path), data=data, method=method,
                                     headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=60) as answer:
        return json.loads(answer.read())["value"]


def pixels(png):
    """The RGB of each pixel of an 8-bit RGB or RGBA PNG, as rows."""
    if png[:8] != b"\x89PNG\r\n\x1a\n":
        fail("the screenshot is no PNG")
    at, data, width, height, channels = 8, b"", 0, 0, 0
    while at < len(png):
        length, kind = struct.unpack(">I4s", png[at:at + 8])
        chunk = png[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", chunk[:10])
            if depth != 8 or colour not in (2, 6):
                fail("unexpected PNG format %d/%d" % (depth, colour))
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            data += chunk
        at += 12 + length
    raw = zlib.decompress(data)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up, corner = previous[x], previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[x:x + 3]) for x in range(0, stride, channels)])
        previous = line
    return rows


def main():
    program, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    document = os.path.join(folder, "guide.dat")
    page = os.path.join(folder, "guide.html")
    with open(document, "wb") as f:
        f.write(DOCUMENT)
    with open(page, "wb") as f:
        subprocess.run([program, "--export=html", document], stdout=f, check=True)

    port = free_port()
    driver = subprocess.Popen(["chromedriver", "--port=%d" % port], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(100):
            try:
                if call(port, "GET", "/status")["ready"]:
                    break
            except OSError:
                time.sleep(0.1)
        arguments = ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--no-first-run", "--window-size=1000,800", "--force-device-scale-factor=1",
                     "--user-data-dir=" + os.path.join(folder, "profile")]
        session = call(port, "POST", "/session", {"capabilities": {"alwaysMatch": {
            "browserName": "chrome", "goog:chromeOptions": {"binary": "/usr/bin/chromium", "args": arguments}}}})
        sid = session["sessionId"]
        try:
            call(port, "POST", "/session/%s/url" % sid, {"url": "file://" + page})
            script = """
                const lines = [...document.querySelectorAll('main .line')].map(l => l.textContent);
                const anchors = [...document.querySelectorAll('main a[id]')].map(a => a.id);
                const links = [...document.querySelectorAll('nav a')].map(a => a.getAttribute('href'));
                const scripts = document.querySelectorAll('script').length;
                const chart = [...document.querySelectorAll('main .line')][3].querySelectorAll('span');
                const rects = [...chart].map(s => { const r = s.getBoundingClientRect();
                    return [r.left, r.top, r.width, r.height, s.className]; });
                const heading = [...document.querySelectorAll('main .line')][2].querySelector('span').getBoundingClientRect();
                return {lines, anchors, links, scripts, rects, heading: [heading.right, heading.top, heading.height]};"""
            facts = call(port, "POST", "/session/%s/execute/sync" % sid, {"script": script, "args": []})
            block = "\u2588"
            expected = ["A guide to the colours", "hidden by the jump", "^ " + block * 20, block * 60,
                        "Yellow <script>alert(1)</script>", "last line"]
            if facts["lines"] != expected:
                fail("the lines are %r" % facts["lines"])
            if facts["anchors"] != ["mark-1", "mark-2"] or facts["links"] != ["#mark-1", "#mark-2"]:
                fail("the marks are %r, linked as %r" % (facts["anchors"], facts["links"]))
            if facts["scripts"] != 0:
                fail("the document's text became a script")
            classes = [r[4] for r in facts["rects"]]
            if classes != ["c4", "c1", "c14", "c2"]:
                fail("the chart line's runs are %r" % classes)
            shot = pixels(base64.b64decode(call(port, "GET", "/session/%s/screenshot" % sid)))
        finally:
            call(port, "DELETE", "/session/" + sid)
    finally:
        driver.terminate()
        driver.wait()

    # The middle of each run's first block, and of the heading's last one.
    def colour_at(x, y):
        return shot[int(y)][int(x)]
    for (left, top, width, height, _), want in zip(facts["rects"], [RED, BLUE, YELLOW]):
        seen = colour_at(left + 4, top + height / 2)
        if seen != want:
            fail("a chart cell shows %r where the viewer shows %r" % (seen, want))
    right, top, height = facts["heading"]
    if colour_at(right - 4, top + height / 2) != MAGENTA:
        fail("the chart heading is not magenta")
    print("the exported page shows every line, both marks and the PC's colours")


if __name__ == "__main__":
    main()

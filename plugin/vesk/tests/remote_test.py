#!/usr/bin/python3
"""The remote control from outside: the host's real window with the plug-in, driven over XML-RPC on loopback
and read back with PIL. Usage: remote_test.py HOST ROOT PLUGIN OUTPUT_DIR"""
import os
import re
import socket
import sys
import threading
import time
import xmlrpc.client

# The window tests' shared helpers.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
from host_window import end_host, grab_window, start_host, wait_for, window_of, xdotool  # noqa: E402

host, root, plugin, out = sys.argv[1:5]
os.makedirs(out, exist_ok=True)
FIVE = {"load", "pause", "resume", "stop", "displayMessage"}
DITHER = (160, 160, 164)  # Qt's gray, the pause pattern's pen
CLEAR = (128, 153, 204)  # the view's clear colour


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def grab(window, name):
    return grab_window(window, os.path.join(out, name + ".png"))


def grab_until(window, name, predicate, what, seconds=20):
    """Grabs the window until the image satisfies the predicate (frames under the sanitizers are slow)."""
    deadline = time.time() + seconds
    while True:
        image = grab(window, name)
        if predicate(image):
            return image
        if time.time() > deadline:
            sys.exit(f"{what} (see {name}.png)")
        time.sleep(0.3)


def dither_share(image):
    """Share of the pause pen's pixels in the view's upper band (clear of the centred text)."""
    pixels = image.load()
    box = [(x, y) for y in range(60, 200) for x in range(image.width)]
    return sum(1 for p in box if pixels[p] == DITHER) / len(box)


def text_box(image, is_text):
    """Bounding box of the text pixels in the middle band of the view, or None."""
    pixels = image.load()
    xs, ys = [], []
    for y in range(image.height // 3, 2 * image.height // 3):
        for x in range(0, image.width):
            if is_text(pixels[x, y]):
                xs.append(x)
                ys.append(y)
    return (min(xs), min(ys), max(xs), max(ys)) if xs else None


def check_centred(box, what, widest):
    """The text's box is centred on the 1024 x 768 view and no wider than `widest`."""
    centre = ((box[0] + box[2]) / 2, (box[1] + box[3]) / 2)
    if abs(centre[0] - 512) > 12 or abs(centre[1] - 384) > 12 or box[2] - box[0] > widest:
        sys.exit(f"{what} is not centred: box {box}")


def terrain_share(image):
    """Share of the view's lower quarter that is not the clear colour (the terrain drawn)."""
    pixels = image.load()
    box = [(x, y) for y in range(3 * image.height // 4, image.height) for x in range(0, image.width, 4)]
    return sum(1 for p in box if p != CLEAR) / len(box)


def white(p):
    return min(p) > 200


def yellow(p):
    return p[0] > 200 and p[1] > 200 and p[2] < 80


def scene_text(window):
    """The scene as the shell writes it on F8 ("scene.osg" in the root)."""
    path = os.path.join(root, "scene.osg")
    if os.path.exists(path):
        os.remove(path)
    xdotool("key", "--window", window, "F8")
    wait_for(lambda: os.path.exists(path) and os.path.getsize(path) > 0, 20, "the written scene")
    # With the terrain the file takes a while: read it once it stops growing.
    size = -1
    while size != os.path.getsize(path):
        size = os.path.getsize(path)
        time.sleep(0.5)
    with open(path, errors="replace") as f:
        text = f.read()
    os.remove(path)
    return text


def listeners(port):
    """Local addresses listening on the port, from /proc/net/tcp and tcp6."""
    found = []
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        with open(table) as f:
            for line in f.readlines()[1:]:
                local, state = line.split()[1], line.split()[3]
                address, hex_port = local.split(":")
                if state == "0A" and int(hex_port, 16) == port:
                    found.append(address)
    return found


def raw_exchange(port, data, half_close=True):
    """Sends raw bytes and reads until the server closes or 5 s pass; answers what came back."""
    with socket.create_connection(("127.0.0.1", port), timeout=5) as s:
        s.sendall(data)
        if half_close:
            s.shutdown(socket.SHUT_WR)
        received = b""
        try:
            while True:
                chunk = s.recv(65536)
                if not chunk:
                    break
                received += chunk
        except (socket.timeout, ConnectionResetError):
            pass
        return received


def post(body, length=None):
    length = len(body) if length is None else length
    return (b"POST /RPC2 HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\nContent-length: "
            + str(length).encode() + b"\r\n\r\n" + body)


port = free_port()
with open(os.path.join(root, "config.xml")) as f:
    config = f.read()
# The root's own configuration with the plug-in in the host's list and the server on a free port.
if os.path.basename(plugin) not in config:
    config = re.sub(r"<host([^>]*?)\s*/>", r"<host\1></host>", config, count=1)
    config, added = re.subn(r"(<host[^>]*>)", rf'\1<plugin file="{plugin}"/>', config, count=1)
    if not added:
        sys.exit("the root's configuration has no host section")
# Without a vehicle-controls file no joystick is declared, which the warning is about.
config = re.sub(r'\s+vehicleControls="[^"]*"', "", config, count=1)
config, moved = re.subn(r'<vesk listen="[^"]*"', f'<vesk listen="127.0.0.1:{port}"', config)
if not moved:
    config = config.replace("</config>", f'  <vesk listen="127.0.0.1:{port}"/>\n</config>')
config_file = os.path.join(out, "remote_config.xml")
with open(config_file, "w") as f:
    f.write(config)

environment = dict(os.environ)
# The installed terrains are looked up beside the configuration file, which is not in the root here.
environment["QUORVIS_TERRAIN_REGISTRY"] = os.path.join(root, "terrains.reg")
output = os.path.join(out, "host_output.txt")
process = start_host([host, "--config", config_file], output, cwd=root, environment=environment)
failed = True
try:
    window = wait_for(lambda: window_of(process.pid), 30, "the host's window")
    xdotool("windowfocus", "--sync", window)  # no window manager: focus, not activate
    proxy = xmlrpc.client.ServerProxy(f"http://127.0.0.1:{port}/RPC2")
    methods = wait_for(lambda: proxy.system.listMethods(), 10, "the server")
    if not FIVE <= set(methods):
        sys.exit(f"listMethods lacks some of the five: {methods}")
    if listeners(port) != ["0100007F"]:
        sys.exit(f"port {port} is not bound to 127.0.0.1 alone: {listeners(port)}")

    # Without joysticks the warning comes with the first frame and stays on the view, over the terrain.
    # The first frame waits for the terrain's shaders to compile.
    scene = wait_for(lambda: (lambda text: text if "Text HUD Projection" in text else None)(scene_text(window)), 60,
                     "the text manager's HUD in the scene")
    if "NO JOYSTICK DETECTED!" not in scene:
        sys.exit("no joystick warning with the first frame")
    start = grab_until(window, "start", lambda image: text_box(image, yellow) and terrain_share(image) > 0.3,
                       "no joystick warning over the terrain on the view")
    check_centred(text_box(start, yellow), "the warning", 600)
    if dither_share(start) > 0.02:
        sys.exit("the view is dithered before any pause")
    for _ in range(2):
        if proxy.pause() != "success":
            sys.exit("pause did not answer success")
    grab_until(window, "paused", lambda image: dither_share(image) > 0.1, "no dither while paused")
    if proxy.resume() != "success":
        sys.exit("resume did not answer success")
    grab_until(window, "resumed", lambda image: dither_share(image) < 0.02, "the dither stays after resume")
    proxy.pause()
    grab_until(window, "paused_again", lambda image: dither_share(image) > 0.1, "no dither after a new pause")
    if proxy.load() != "success":
        sys.exit("load did not answer success")
    grab_until(window, "loaded", lambda image: dither_share(image) < 0.02, "load does not resume")

    if proxy.displayMessage("HELLO") != "success":
        sys.exit("displayMessage did not answer success")
    wait_for(lambda: '"HELLO"' in scene_text(window), 20, "HELLO in the scene")
    hello = grab_until(window, "hello", lambda image: text_box(image, white) and not text_box(image, yellow),
                       "HELLO does not replace the warning on the view")
    check_centred(text_box(hello, white), "HELLO", 200)

    try:
        proxy.displayMessage(42)
        sys.exit("a number as text did not answer a fault")
    except xmlrpc.client.Fault as fault:
        print("number as text: fault", fault.faultCode, repr(fault.faultString))
    # No parameter: no result is set, the library sends <value></value>, which reads as "".
    empty = proxy.displayMessage()
    print("displayMessage without parameter answers", repr(empty))
    if empty != "":
        sys.exit(f"expected the empty string for a missing result, got {empty!r}")

    # Bad input: each gets an error answer or is closed; the server and the frames go on.
    for name, data in [
            ("malformed body", post(b"<methodCall><methodName>pause</methodName><params><param><value><i4>")),
            ("not XML", post(b"\x00\xff" * 100)),
            ("truncated body", post(b"<methodCall><methodName>pause</methodName>", length=4000)),
            ("no header end", b"POST /RPC2 HTTP/1.0\r\nContent-length: 10\r\n"),
            ("bad length", post(b"", length=-5)),
            ("no length", b"POST /RPC2 HTTP/1.0\r\n\r\n<methodCall/>")]:
        answer = raw_exchange(port, data)
        print(f"{name}: {answer[:60]!r}")
        if answer and b"fault" not in answer.lower() and b"HTTP/1." not in answer:
            sys.exit(f"{name}: neither an error answer nor a close: {answer[:200]!r}")
    try:
        proxy.noSuchMethod()
        sys.exit("an unknown method did not answer a fault")
    except xmlrpc.client.Fault as fault:
        print("unknown method:", repr(fault.faultString))

    big = "x" * (1 << 20)
    print("1 MB text answers", repr(xmlrpc.client.ServerProxy(f"http://127.0.0.1:{port}/RPC2").displayMessage(big)))

    results = []

    def client():
        try:
            results.append(xmlrpc.client.ServerProxy(f"http://127.0.0.1:{port}/RPC2").system.listMethods())
        except (OSError, xmlrpc.client.Error) as error:
            results.append(error)

    clients = [threading.Thread(target=client) for _ in range(50)]
    socket.setdefaulttimeout(20)
    for c in clients:
        c.start()
    for c in clients:
        c.join(30)
    socket.setdefaulttimeout(None)
    answered = sum(1 for r in results if isinstance(r, list))
    print(f"50 clients at once: {answered} answered, {len(results) - answered} errors")
    if len(results) != 50:
        sys.exit("some clients hung")

    if not FIVE <= set(proxy.system.listMethods()):
        sys.exit("the server stopped answering after the bad input")
    # The frames go on: the next text replaces the 1 MB one.
    proxy.displayMessage("AFTER")
    wait_for(lambda: '"AFTER"' in scene_text(window), 30, "the next text in the scene")

    if proxy.stop() != "success":
        sys.exit("stop did not answer success")
    status = process.wait(timeout=20)
    if status != 0:
        sys.exit(f"the host ended with status {status}")
    failed = False
finally:
    end_host(process, output, failed)
print("remote test passed; images in", out)

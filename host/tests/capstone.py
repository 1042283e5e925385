"""Stations A and B share a dug terrain over DIS on loopback, B records what it receives, a fresh station C
plays B's recording back at two paces, and every page is accounted for on the wire, in the recording and
in the receivers' terrain.

First in real windows, each station on an X server of its own: A's excavator digs on a scripted joystick
and mouse clicks dig through the pick handler, A is paused (a joystick stroke then sends nothing) and
resumed over XML-RPC, B shows a message, A and B save their terrain through the exit question and C replays
B's recording; the grabs stay in the images folder. Then windowless, for the soak:
A pours in bursts. Usage: capstone.py HOST ROOT PAGE_DUMP IMAGES. Settings from the environment:
  CAPSTONE_SOAK_SECONDS  how long A keeps pouring windowless (default 120; 0 skips the soak and its replay)
  CAPSTONE_REPLAY        0 skips the replays by C (default 1)
  CAPSTONE_WINDOWED      0 skips the windowed steps (default 1)
"""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

import displays
import stations
from stations import check

host, root, page_dump, images = sys.argv[1:5]
soak = float(os.environ.get("CAPSTONE_SOAK_SECONDS", "120"))
replay = os.environ.get("CAPSTONE_REPLAY", "1") != "0"
windowed = os.environ.get("CAPSTONE_WINDOWED", "1") != "0"
began = time.monotonic()
work = tempfile.mkdtemp(prefix="capstone.")
os.makedirs(images, exist_ok=True)
env = stations.run_env()
# ASan's quarantine alone grows a process by hundreds of MB, and its store of allocation call stacks
# never shrinks (a digging station allocates along many deep stacks): the first capped, the second off, so
# that VmRSS shows the host's own. Faults are still reported, without the allocation's stack.
env["ASAN_OPTIONS"] = ":".join(
    o for o in [env.get("ASAN_OPTIONS", ""), "quarantine_size_mb=16", "malloc_context_size=0"] if o)
window_env = dict(env)
if os.environ.get("QUORVIS_HOST_PRELOAD"):
    window_env["LD_PRELOAD"] = os.environ["QUORVIS_HOST_PRELOAD"]


def udp_receive_errors():
    with open("/proc/net/snmp") as f:
        rows = [line.split() for line in f if line.startswith("Udp:")]
    return int(dict(zip(rows[0][1:], rows[1][1:]))["RcvbufErrors"])


def vm_rss_mb(process):
    with open("/proc/%d/status" % process.pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


# The windowed steps. Window pixels of A's mouse clicks, on the ground before the start camera; the fourth
# comes after the resume.
PITS = [(380, 600), (520, 640), (660, 600), (520, 540)]
PIT_HALF = 40
JOYSTICK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "dig_joystick.txt")
JOYSTICK_SECONDS = 14.0  # the script's digging strokes and a little
PAUSED_STROKE = (40.0, 42.0)  # the script's stroke in the air, from and to
DITHER = (160, 160, 164)  # Qt's gray, the pause pattern's pen
CLEAR = (128, 153, 204)  # the view's clear colour


def pit_box(pit):
    return (pit[0] - PIT_HALF, pit[1] - PIT_HALF, pit[0] + PIT_HALF, pit[1] + PIT_HALF)


def dither_share(image):
    """Share of the pause pen's pixels in a band of the view clear of the centred text."""
    band = image.crop((0, 80, image.width, 220))
    return sum(count for count, colour in band.getcolors(band.width * band.height) if colour == DITHER) / (
        band.width * band.height)


def terrain_drawn(image):
    """The lower quarter of the window is mostly terrain, not the clear colour."""
    low = image.crop((0, 3 * image.height // 4, image.width, image.height))
    clear = sum(count for count, colour in low.getcolors(low.width * low.height) if colour == CLEAR)
    return clear < 0.5 * low.width * low.height


def white_text_in_middle(image):
    band = image.crop((image.width // 4, image.height // 3, 3 * image.width // 4, 2 * image.height // 3))
    return sum(count for count, colour in band.getcolors(band.width * band.height) if min(colour) > 200)


class WindowedStation:
    """A station in a real window on a display and a copy of the run root of its own."""

    def __init__(self, name, ports, **options):
        self.display = displays.Display()
        station_root = os.path.join(work, name + "_root")
        shutil.copytree(root, station_root, symlinks=True)
        self.station = stations.Station(name, host, station_root, work, send_port=ports[0], recv_port=ports[1],
                                        **options)
        self.name, self.window = name, None

    def start(self, *args):
        self.station.start(*args, env=self.display.env(window_env))
        self.window = displays.wait_for(lambda: self.display.window_of(self.station.process.pid), 60,
                                        "%s's window" % self.name)
        self.display.xdotool("windowfocus", "--sync", self.window)  # no window manager: focus, not activate

    def grab(self, label):
        return self.display.grab(self.window, os.path.join(images, "%s_%s.png" % (self.name, label)))

    def grab_until(self, label, predicate, what, seconds=60):
        return displays.wait_for(lambda: (lambda image: image if predicate(image) else None)(self.grab(label)),
                                 seconds, "%s: %s" % (self.name, what))

    def steady(self, label):
        """A grab once the view has drawn the terrain and stopped changing (two grabs a second apart)."""
        previous = self.grab_until(label, terrain_drawn, "a first frame with the terrain")

        def settled():
            nonlocal previous
            time.sleep(1.0)
            image = self.grab(label)
            done = displays.mean_difference(previous, image) < 0.5
            previous = image
            return image if done else None

        return displays.wait_for(settled, 60, "%s: a steady view" % self.name)

    def click(self, pit, hold=1.0):
        self.display.xdotool("mousemove", "--window", self.window, str(pit[0]), str(pit[1]), "mousedown", "1",
                             "sleep", str(hold), "mouseup", "1")

    def save_and_exit(self, scenario):
        """Escape, the exit question's Save, the scenario's name and Return: the host saves and ends."""
        self.display.xdotool("key", "--window", self.window, "Escape")
        question = displays.wait_for(lambda: self.display.window_of(0, "^Exit$"), 30, "%s's exit question" % self.name)
        self.display.xdotool("windowfocus", "--sync", question)
        # Save has no mnemonic; the focus starts on Yes, and Save is next.
        self.display.xdotool("key", "--window", question, "Tab", "space")
        dialog = displays.wait_for(lambda: self.display.window_of(0, "^Save As$"), 30, "%s's Save As" % self.name)
        self.display.xdotool("windowfocus", "--sync", dialog)
        self.display.xdotool("key", "--window", dialog, "ctrl+a")
        self.display.xdotool("type", "--window", dialog, scenario)
        self.display.xdotool("key", "--window", dialog, "Return")
        check(self.station.wait(180) == 0, "%s saved %s through the exit question and ended with status 0"
              % (self.name, scenario))
        return os.path.join(self.station.root, "scenario", scenario, "terrain.log")

    def close(self):
        if self.station.process and self.station.process.poll() is None:
            self.station.process.kill()
            self.station.process.wait()
        self.display.close()


def dump_pages(path):
    """The pages of a recording or terrain state file through our PDU library: [(kind, ms, key, scale,
    codes)], key being the kind, PDU number and corner."""
    text = subprocess.run([page_dump, path], capture_output=True, text=True, check=True).stdout
    pages = []
    for line in text.splitlines():
        fields = line.split()
        kind, ms, key = fields[0], int(fields[1]), tuple(fields[0:1] + fields[2:6])
        if kind == "height":
            pages.append((kind, ms, key, float(fields[6]), [int(c) for c in fields[9:]]))
        else:
            pages.append((kind, ms, key, None, None))
    return pages


def last_heights(pages):
    return {key: (scale, codes) for kind, _, key, scale, codes in pages if kind == "height"}


def check_no_page_twice_per_interval(pages, who, interval=0.2):
    """A page goes out at most once per export interval; receive times jitter by a few milliseconds."""
    last, closest = {}, None
    for _, ms, key, _, _ in pages:
        if key in last:
            gap = (ms - last[key]) / 1000.0
            closest = gap if closest is None else min(closest, gap)
        last[key] = ms
    check(closest is None or closest > interval * 0.75,
          "%s: no page twice within one export interval (closest repeat %s s)" % (who, closest))


def check_heights_within_a_step(expected, actual, what):
    """Every page of `expected` is in `actual` with heights within one step of the page's scale."""
    missing = [key for key in expected if key not in actual]
    check(not missing, "%s: all %d pages there (%d missing)" % (what, len(expected), len(missing)))
    worst, exact = 0, True
    for key, (scale, codes) in expected.items():
        other_scale, other = actual[key]
        worst = max([worst] + [abs(x * scale - y * other_scale - 32768 * (scale - other_scale)) / scale
                               for x, y in zip(codes, other)])
        exact = exact and codes == other and scale == other_scale
    check(worst <= 1.0, "%s: heights within %.2f steps of the page scale (%s)"
          % (what, worst, "codes equal" if exact else "codes differ"))
    return exact


def windowed_proof():
    port_a, port_b, port_c = stations.free_udp_port(), stations.free_udp_port(), stations.free_udp_port()
    a = WindowedStation("WA", (port_b, port_a), site=1, ownship=True, host_attributes='digAction="2"')
    b = WindowedStation("WB", (port_a, port_b), site=2)
    recording = os.path.join(work, "WB.pcap")
    try:
        b.start("--record", recording)
        a_started = time.monotonic()
        a.start("--joystick-script", JOYSTICK)
        before = {s.name: s.steady("start") for s in (a, b)}

        # A digs: the excavator's arm on the scripted joystick, then each click pushes the ground down under
        # the cursor while the button is held.
        time.sleep(max(0.0, a_started + JOYSTICK_SECONDS - time.monotonic()))
        check(a.station.quiet() and a.station.exported()[0] > 0,
              "A's excavator on the scripted joystick dug pages, which settled")
        for pit in PITS[:3]:
            a.click(pit)
        check(a.station.quiet() and a.station.exported()[0] > 0,
              "A's clicks pushed down pages, which settled (none for a second)")

        # Paused: the view is dithered and a joystick stroke sends no page; resumed, pages flow again.
        rpc_a = a.station.rpc()
        check(rpc_a.pause() == "success", "pause answers success")
        check(time.monotonic() - a_started < PAUSED_STROKE[0], "A paused before the script's stroke in the air")
        a.grab_until("paused", lambda image: dither_share(image) > 0.1, "no dither while paused")
        sent = a.station.count("has changes")
        time.sleep(max(2.0, a_started + PAUSED_STROKE[1] + 1.0 - time.monotonic()))
        check(a.station.count("has changes") == sent, "no page PDU while paused, the joystick stroke included")
        check(rpc_a.resume() == "success", "resume answers success")
        a.grab_until("resumed", lambda image: dither_share(image) < 0.02, "the dither stays after resume")
        a.click(PITS[3])
        check(a.station.quiet() and a.station.count("has changes") > sent,
              "after resume A's click sends pages again")
        time.sleep(1.0)

        after = {s.name: s.steady("dug") for s in (a, b)}
        for s in (a, b):
            changes = [displays.mean_difference(before[s.name], after[s.name], pit_box(p)) for p in PITS]
            check(min(changes) > 4.0, "%s's pit regions differ from its start frame (%s)"
                  % (s.name, ", ".join("%.1f" % c for c in changes)))

        check(white_text_in_middle(after["WB"]) < 50, "no white text on B's view before the message")
        check(b.station.rpc().displayMessage("CAPSTONE ON B") == "success", "displayMessage answers success")
        b.grab_until("message", lambda image: white_text_in_middle(image) > 50, "the message on the view")

        a_log, b_log = a.save_and_exit("capstone_A"), b.save_and_exit("capstone_B")
    finally:
        a.close()
        b.close()

    sent_pages = dump_pages(recording)
    check(len(sent_pages) == a.station.count("has changes") and b.station.count("has changes") == 0,
          "B recorded A's %d pages and sent none back" % len(sent_pages))
    check_no_page_twice_per_interval(sent_pages, "A's pages as B received them")
    changed = last_heights(sent_pages)
    exact = check_heights_within_a_step(changed, last_heights(dump_pages(b_log)),
                                        "B's terrain.log against the pages A sent")
    check_heights_within_a_step({k: v for k, v in last_heights(dump_pages(a_log)).items() if k in changed},
                                last_heights(dump_pages(b_log)), "B's terrain.log against A's")
    print("decoding a received page and encoding it again for the terrain state file is %s"
          % ("exact" if exact else "within one step"))
    check(a.station.errors() == [] and b.station.errors() == [], "no ERROR line and no sanitizer report")

    if not replay:
        return
    c = WindowedStation("WC", (port_c, port_c), site=3)
    try:
        c.start("--playback", recording)
        check(c.station.wait_for("Playback of", 120), "C played B's recording")
        replayed = c.steady("replayed")
        c_log = c.save_and_exit("capstone_C")
    finally:
        c.close()
    check_heights_within_a_step(last_heights(dump_pages(b_log)), last_heights(dump_pages(c_log)),
                                "C's terrain.log against B's")
    # B and C stand where the start camera puts them, without ownship, on the same terrain: their pits
    # differ by no more than the noise of drawing (a few values) and far less than the dig changed them.
    # C's playback begins with its first frame, so B's start frame stands for C's pre-dig one.
    dug = [displays.mean_difference(before["WB"], after["WB"], pit_box(p)) for p in PITS]
    apart = [displays.mean_difference(after["WB"], replayed, pit_box(p)) for p in PITS]
    check(all(x < 2.0 and x < d / 4 for x, d in zip(apart, dug)),
          "B's and C's pits agree (differences %s, the dig's %s)"
          % (", ".join("%.1f" % x for x in apart), ", ".join("%.1f" % d for d in dug)))
    check(c.station.errors() == [], "C logged no ERROR")


def soak_proof():
    """Windowless: A pours in bursts for the soak; the wire, the recording, the receivers and memory."""
    port_a, port_b = stations.free_udp_port(), stations.free_udp_port()
    a = stations.Station("A", host, root, work, send_port=port_b, recv_port=port_a, site=1)
    b = stations.Station("B", host, root, work, send_port=port_a, recv_port=port_b, site=2)
    recording = os.path.join(work, "B.pcap")
    capture_file = os.path.join(work, "lo.pcap")

    if not shutil.which("tshark"):
        sys.exit("capstone: tshark is needed for the capture on lo (scripts/install-deps.sh installs it)")
    # A's datagrams to B only (the bad ones below come from another port).
    capture = subprocess.Popen(["tshark", "-q", "-i", "lo", "-f", "udp src port %d and udp dst port %d" % (port_a, port_b),
                                "-w", capture_file], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    time.sleep(2.0)
    if capture.poll() is not None:
        sys.exit("capstone: cannot capture on lo (needs root or capture rights): %s" % capture.stderr.read().decode())
    errors_before = udp_receive_errors()

    # A pours in bursts for the soak: 4 s on, 1 s off.
    switches = []
    t = 0.5
    while t < soak:
        switches += ["--dig-switch", "%.1f:3" % t, "--dig-switch", "%.1f:0" % min(t + 4.0, soak)]
        t += 5.0
    samples = {"A": [], "B": []}
    try:
        b.start("--no-window", "--record", recording, env=env)
        check(b.wait_for("Running in", 60), "B runs and records")
        a.start("--no-window", *switches, env=env)
        check(a.wait_for("Dig action 3", 60), "A pours")
        soak_start = time.monotonic()
        bad_sent = False
        while time.monotonic() - soak_start < soak:
            for station in (a, b):
                samples[station.name].append((time.monotonic() - soak_start, vm_rss_mb(station.process)))
            if not bad_sent and time.monotonic() - soak_start > soak / 3:
                # Bad input to B: a truncated and an oversized datagram.
                with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
                    s.sendto(bytes([7, 1, 210, 1, 0, 0]), ("127.0.0.1", port_b))
                    s.sendto(bytes([7, 1, 210, 1, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0]) + bytes(9000), ("127.0.0.1", port_b))
                bad_sent = True
                rpc_a, rpc_b = a.rpc(), b.rpc()
                rpc_a.pause()
                rpc_b.displayMessage("capstone on B")
                rpc_a.resume()
            time.sleep(10.0)
        bursts = switches.count("--dig-switch") // 2
        end = time.monotonic() + 60
        while a.count("Dig action 0") < bursts and time.monotonic() < end:
            time.sleep(0.5)
        check(a.count("Dig action 0") == bursts, "A's soak ran its %d pouring bursts" % bursts)
        check(a.quiet(), "A's pages settled (none for a second)")
        time.sleep(1.0)
        check(a.stop(120) == 0, "A ends with status 0 on stop")
        time.sleep(1.0)
        check(b.stop(120) == 0, "B ends with status 0 on stop, its recording saved")
    finally:
        for station in (a, b):
            if station.process and station.process.poll() is None:
                station.process.kill()
        time.sleep(1.0)
        capture.terminate()
        capture.wait(30)

    height_sent, soil_sent = a.exported()
    check(height_sent > 0 and soil_sent > 0, "A exported %d height and %d soil pages" % (height_sent, soil_sent))
    stations.check_only_received(b, (height_sent, soil_sent), "B applied every page A sent")
    recorded = stations.page_payloads(stations.read_recording(recording))
    check(len(recorded) == height_sent + soil_sent, "B's recording holds %d pages" % len(recorded))
    soak_pages = dump_pages(recording)
    check_no_page_twice_per_interval(soak_pages, "A's soak pages as B received them")
    wire = subprocess.run(["tshark", "-r", capture_file, "-d", "udp.port==%d,dis" % port_b, "-T", "fields",
                           "-e", "udp.payload"], capture_output=True, text=True, check=True).stdout.split()
    wire_pages = [p for p in (bytes.fromhex(x) for x in wire) if stations.pdu_type(p) in (210, 211)]
    check(wire_pages == recorded, "A's %d page PDUs on lo equal B's recording byte for byte" % len(wire_pages))
    check(udp_receive_errors() == errors_before, "no UDP receive-buffer errors")
    check(b.count("Dropped a received datagram") >= 2, "B dropped the truncated and the oversized datagram")
    check(a.errors() == [] and b.errors() == [], "no ERROR line and no sanitizer report")

    # Memory: after the first minute (or third of a short soak) growth stays under a fixed allowance for the
    # allocator plus a share per page made since: its two soil images (1.2 MB each), soil layers and clump
    # geometry. Pages are counted once however often they were sent again: a page sent anew holds nothing
    # more.
    settle = min(60.0, soak / 3)
    first_sent = {}
    for _, ms, key, _, _ in soak_pages:
        first_sent.setdefault(key, ms)
    start_ms = min(first_sent.values(), default=0)
    pages_made = sum(1 for ms in first_sent.values() if (ms - start_ms) / 1000.0 >= settle)
    for name, series in samples.items():
        after = [mb for t, mb in series if t >= settle]
        if len(after) >= 2:
            growth = after[-1] - after[0]
            bound = 64.0 + 2.5 * pages_made
            check(growth < bound, "%s's VmRSS grew %.1f MB after %.0f s (bound %.1f MB for %d new pages): %s"
                  % (name, growth, settle, bound, pages_made, ", ".join("%.0f" % mb for _, mb in series)))

    if replay:
        port_c = stations.free_udp_port()
        durations = []
        for factor in ("1", "2"):
            c = stations.Station("C" + factor, host, root, work, send_port=port_c, recv_port=port_c, site=3)
            start = time.monotonic()
            c.start("--no-window", "--playback", recording, "--playback-factor", factor, env=env)
            check(c.wait_for("Playback of", soak * 2 + 120), "C plays B's recording at factor %s" % factor)
            durations.append(time.monotonic() - start)
            time.sleep(1.0)
            check(c.stop(120) == 0, "C ends with status 0 on stop")
            check(c.applied((height_sent, soil_sent)), "C applied every recorded page at factor %s" % factor)
            check(c.errors() == [], "C logged no ERROR")
        check(0.35 < durations[1] / durations[0] < 0.75,
              "factor 2 took %.0f s, factor 1 %.0f s" % (durations[1], durations[0]))


if windowed:
    windowed_proof()
if soak > 0:
    soak_proof()
print("capstone wall time: %.0f s (soak %.0f s)" % (stations.elapsed(began), soak))

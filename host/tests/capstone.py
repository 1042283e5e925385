"""Stations A and B share a dug terrain over DIS on loopback, B records what it receives, a fresh station C
plays B's recording back at two paces, and every page is accounted for on the wire, in the recording and
in the receivers' terrain. Windowless stations; settings from the environment:
  CAPSTONE_SOAK_SECONDS  how long A keeps pouring (default 120)
  CAPSTONE_REPLAY        0 skips the replay by C (default 1)
"""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

import stations
from stations import check

host, root = sys.argv[1], sys.argv[2]
soak = float(os.environ.get("CAPSTONE_SOAK_SECONDS", "120"))
replay = os.environ.get("CAPSTONE_REPLAY", "1") != "0"
began = time.monotonic()
work = tempfile.mkdtemp(prefix="capstone.")
env = stations.run_env()
# ASan's quarantine alone grows a process by hundreds of MB: capped, so that VmRSS shows the host's own.
env["ASAN_OPTIONS"] = ":".join(o for o in [env.get("ASAN_OPTIONS", ""), "quarantine_size_mb=16"] if o)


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


def quiet(station, text, seconds=1.0, timeout=60):
    """Waits until no new `text` line has come for `seconds`."""
    end, last = time.monotonic() + timeout, -1
    while time.monotonic() < end:
        now = station.count(text)
        if now == last:
            return True
        last = now
        time.sleep(seconds)
    return False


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
    check(quiet(a, "Height Map has changes"), "A's pages settled (none for a second)")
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

height_sent = a.count("Height Map has changes")
soil_sent = a.count("Soil Attribute Map has changes")
check(height_sent > 0 and soil_sent > 0, "A exported %d height and %d soil pages" % (height_sent, soil_sent))
check(b.count("Received %d height and %d soil pages" % (height_sent, soil_sent)) == 1,
      "B applied every page A sent")
check(b.count("has changes") == 0, "B sent no page back")
recorded = stations.page_payloads(stations.read_recording(recording))
check(len(recorded) == height_sent + soil_sent, "B's recording holds %d pages" % len(recorded))
wire = subprocess.run(["tshark", "-r", capture_file, "-d", "udp.port==%d,dis" % port_b, "-T", "fields",
                       "-e", "udp.payload"], capture_output=True, text=True, check=True).stdout.split()
wire_pages = [p for p in (bytes.fromhex(x) for x in wire) if stations.pdu_type(p) in (210, 211)]
check(wire_pages == recorded, "A's %d page PDUs on lo equal B's recording byte for byte" % len(wire_pages))
check(udp_receive_errors() == errors_before, "no UDP receive-buffer errors")
check(b.count("Dropped a received datagram") >= 2, "B dropped the truncated and the oversized datagram")
check(a.errors() == [] and b.errors() == [], "no ERROR line and no sanitizer report")

# Memory: after the first minute (or third of a short soak) growth stays under a fixed allowance for the
# allocator plus a share per page made since (a page's heights, soil, images and scene nodes).
pages_per_second = (height_sent + soil_sent) / max(soak, 1.0)
settle = min(60.0, soak / 3)
for name, series in samples.items():
    after = [mb for t, mb in series if t >= settle]
    if len(after) >= 2:
        growth = after[-1] - after[0]
        bound = 64.0 + 0.25 * pages_per_second * (series[-1][0] - settle)
        check(growth < bound, "%s's VmRSS grew %.1f MB after %.0f s (bound %.1f MB): %s"
              % (name, growth, settle, bound, ", ".join("%.0f" % mb for _, mb in series)))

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
        check(c.count("Received %d height and %d soil pages" % (height_sent, soil_sent)) == 1,
              "C applied every recorded page at factor %s" % factor)
        check(c.errors() == [], "C logged no ERROR")
    check(0.35 < durations[1] / durations[0] < 0.75,
          "factor 2 took %.0f s, factor 1 %.0f s" % (durations[1], durations[0]))

print("capstone wall time: %.0f s (soak %.0f s)" % (stations.elapsed(began), soak))

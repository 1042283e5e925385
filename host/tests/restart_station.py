"""Two windowless hosts on loopback; B is killed while A pours: A keeps pouring and exporting without a
stream of warnings, and a B restarted on the same ports takes in, records and applies every page A exports
after it is back.

A pours three times on a fixed schedule (seconds after its first frame); B is down during the second."""
import os
import sys
import tempfile
import time

import stations
from stations import check

POURS = [(0.5, 3.5), (12.0, 15.0), (40.0, 43.0)]

host, root = sys.argv[1], sys.argv[2]
began = time.monotonic()
work = tempfile.mkdtemp(prefix="restart_station.")
port_a, port_b = stations.free_udp_port(), stations.free_udp_port()
a = stations.Station("A", host, root, work, send_port=port_b, recv_port=port_a, site=1)
b1 = stations.Station("B1", host, root, work, send_port=port_a, recv_port=port_b, site=2)
b2 = stations.Station("B2", host, root, work, send_port=port_a, recv_port=port_b, site=2)
recording = os.path.join(work, "B2.pcap")
env = stations.run_env()
switches = []
for on, off in POURS:
    switches += ["--dig-switch", "%.1f:3" % on, "--dig-switch", "%.1f:0" % off]


def poured(station, n, timeout):
    """Waits until A has ended its n-th pour and sent no page for a second since."""
    end = time.monotonic() + timeout
    while station.count("Dig action 0") < n:
        if time.monotonic() > end or station.process.poll() is not None:
            return False
        time.sleep(0.2)
    return station.quiet()


def warnings_since(station, first_line):
    return [line for line in station.lines()[first_line:] if " WARN " in line or " ERROR " in line]


try:
    b1.start("--no-window", env=env)
    check(b1.wait_for("Running in", 60), "B runs")
    a.start("--no-window", *switches, env=env)
    check(poured(a, 1, 60), "A poured once with B up")
    first = a.exported()
    check(first[0] > 0, "A exported %d height pages to B" % first[0])

    b1.process.kill()
    b1.wait(30)
    killed_at = len(a.lines())
    check(poured(a, 2, 60), "A poured again with B killed")
    second = a.exported()
    check(a.process.poll() is None and second[0] > first[0],
          "A kept running and exported %d more height pages with B down" % (second[0] - first[0]))
    down = warnings_since(a, killed_at)
    check(len(down) <= 1, "A logged no stream of warnings while B was down: %s" % down[:5])

    b2.start("--no-window", "--record", recording, env=env)
    check(b2.wait_for("Running in", 60), "B restarted on the same ports")
    check(a.count("Dig action 3") == 2, "B was back before A's third pour (else the schedule is too tight)")
    check(poured(a, 3, 60), "A poured a third time with B back")
    third = a.exported()
    check(a.stop(60) == 0, "A ends with status 0 on stop")
    time.sleep(0.5)
    check(b2.stop(60) == 0, "restarted B ends with status 0 on stop")
finally:
    for station in (a, b1, b2):
        if station.process and station.process.poll() is None:
            station.process.kill()

later = (third[0] - second[0], third[1] - second[1])
check(later[0] > 0 and later[1] > 0, "A exported %d height and %d soil pages after B was back" % later)
stations.check_only_received(b2, later, "restarted B applied each of them")
pages = stations.page_payloads(stations.read_recording(recording))
heights = [p for p in pages if stations.pdu_type(p) == stations.HEIGHT_PAGE]
check(len(heights) == later[0] and len(pages) == sum(later), "restarted B recorded the %d pages" % len(pages))
check(a.errors() == [] and b2.errors() == [], "no ERROR line and no sanitizer report")
print("restart_station wall time: %.0f s" % stations.elapsed(began))

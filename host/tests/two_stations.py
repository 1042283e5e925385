"""Two windowless hosts on loopback: A pours for a while and exports its changed pages, B takes every one
in, records them and sends nothing back; both end through the remote-control "stop" with status 0."""
import os
import sys
import tempfile
import time

import stations
from stations import check

host, root = sys.argv[1], sys.argv[2]
work = tempfile.mkdtemp(prefix="two_stations.")
port_a, port_b = stations.free_udp_port(), stations.free_udp_port()
a = stations.Station("A", host, root, work, send_port=port_b, recv_port=port_a, site=1)
b = stations.Station("B", host, root, work, send_port=port_a, recv_port=port_b, site=2)
recording = os.path.join(work, "B.pcap")
env = stations.run_env()

try:
    b.start("--no-window", "--record", recording, env=env)
    check(b.wait_for("Running in", 60), "B runs")
    # A pours under the cursor (the view's corner, on the ground before the start camera) for two seconds.
    a.start("--no-window", "--dig-switch", "0.5:3", "--dig-switch", "2.5:0", env=env)
    check(a.wait_for("Dig action 0", 60), "A poured and stopped pouring")
    # Pages go out every 0.2 s: wait until A has sent nothing for a second.
    a.quiet()
    check(a.stop(60) == 0, "A ends with status 0 on stop")
    time.sleep(0.5)
    check(b.stop(60) == 0, "B ends with status 0 on stop")
finally:
    for station in (a, b):
        if station.process and station.process.poll() is None:
            station.process.kill()

height_sent, soil_sent = a.exported()
check(height_sent > 0 and soil_sent > 0, "A exported %d height and %d soil pages" % (height_sent, soil_sent))
stations.check_only_received(b, (height_sent, soil_sent), "B applied every page A sent")
check(a.count("Received 0 height and 0 soil pages") == 1, "A received no page")
pages = stations.page_payloads(stations.read_recording(recording))
heights = [p for p in pages if stations.pdu_type(p) == stations.HEIGHT_PAGE]
check(len(heights) == height_sent and len(pages) == height_sent + soil_sent,
      "B's recording holds the %d pages it received" % len(pages))
check(a.errors() == [] and b.errors() == [], "no ERROR line and no sanitizer report")

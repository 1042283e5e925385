"""Host processes as DIS stations on loopback for the host's end-to-end tests: their configuration, runs,
logs and DIS recordings."""
import os
import re
import socket
import struct
import subprocess
import time
import xmlrpc.client

HEIGHT_PAGE, SOIL_PAGE = 210, 211
# The log lines of a page going out.
HEIGHT_SENT, SOIL_SENT = "Height Map has changes", "Soil Attribute Map has changes"

# Log lines go straight to a file (the console appender's output would wait in a pipe's buffer).
LOG_PROPERTIES = """log4cpp.rootCategory=WARN, file
log4cpp.category.host=INFO
log4cpp.category.digupdate=INFO
log4cpp.appender.file=FileAppender
log4cpp.appender.file.fileName=%s
log4cpp.appender.file.layout=BasicLayout
"""


def free_tcp_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def free_udp_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Station:
    """One host with DIS on 127.0.0.1, sending to `send_port` and receiving on `recv_port`."""

    def __init__(self, name, host, root, workdir, send_port, recv_port, site, extra_dis="", ownship=False,
                 host_attributes=""):
        """`host_attributes` go into the host's section (its "digAction", say)."""
        self.rpc_port = free_tcp_port()
        self.name, self.host, self.root = name, host, root
        self.dir = os.path.join(workdir, name)
        os.makedirs(self.dir, exist_ok=True)
        self.log_path = os.path.join(self.dir, "host.log")
        self.output_path = os.path.join(self.dir, "output.log")
        self.config = os.path.join(self.dir, "config.xml")
        properties = os.path.join(self.dir, "log.properties")
        with open(properties, "w") as f:
            f.write(LOG_PROPERTIES % self.log_path)
        with open(os.path.join(root, "config.xml")) as f:
            text = f.read()
        text = text.replace("<host ", '<host logProperties="%s" %s ' % (properties, host_attributes), 1)
        # The root's vehicle-controls file builds the ownship; a station without one changes no page itself.
        if not ownship:
            text = re.sub(r'\s+vehicleControls="[^"]*"', "", text, count=1)
        # The remote-control server on a port of its own, for pause, resume, messages and stop.
        if "libquorvis_vesk_plugin.so" not in text:
            text = text.replace("</host>", '  <plugin file="libquorvis_vesk_plugin.so"/>\n  </host>', 1)
        listen = '<vesk listen="127.0.0.1:%d"' % self.rpc_port
        text, moved = re.subn(r'<vesk listen="[^"]*"', listen, text, count=1)
        if not moved:
            text = text.replace("</config>", "  %s/>\n</config>" % listen, 1)
        dis = ('<dis enabled="true" subnet="127.0.0.1" send_port="%d" recv_port="%d" site_id="%d" app_id="%d" %s>'
               % (send_port, recv_port, site, site, extra_dis))
        start = text.index("<dis ")
        text = text[:start] + dis + text[text.index(">", start) + 1:]
        with open(self.config, "w") as f:
            f.write(text)
        self.process = None

    def start(self, *args, env=None):
        open(self.log_path, "w").close()
        self.output = open(self.output_path, "w")
        self.process = subprocess.Popen([self.host, "--root", self.root, "--config", self.config, *args],
                                        stdout=self.output, stderr=subprocess.STDOUT, env=env)

    def rpc(self):
        return xmlrpc.client.ServerProxy("http://127.0.0.1:%d/" % self.rpc_port)

    def wait_for(self, text, timeout):
        """Waits until a log line holds `text`; False when the time ran out or the host ended."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if self.count(text):
                return True
            if self.process.poll() is not None:
                return bool(self.count(text))
            time.sleep(0.1)
        return False

    def stop(self, timeout):
        """Asks the host to end through the remote-control "stop" and answers its exit status."""
        self.rpc().stop()
        return self.wait(timeout)

    def wait(self, timeout):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise AssertionError("%s did not end within %d s" % (self.name, timeout))
        finally:
            self.output.close()

    def lines(self, path=None):
        with open(path or self.log_path, errors="replace") as f:
            return f.read().splitlines()

    def count(self, text):
        return sum(text in line for line in self.lines())

    def exported(self):
        """The height and soil pages this station has sent, counted from its log."""
        return self.count(HEIGHT_SENT), self.count(SOIL_SENT)

    def applied(self, pages):
        """Whether the station logged at its end that it applied exactly `pages` (height, soil)."""
        return self.count("Received %d height and %d soil pages" % pages) == 1

    def quiet(self, seconds=1.0, timeout=60):
        """Waits until no height page has gone out for `seconds`; False when the time ran out first."""
        end, last = time.monotonic() + timeout, -1
        while time.monotonic() < end:
            now = self.count(HEIGHT_SENT)
            if now == last:
                return True
            last = now
            time.sleep(seconds)
        return False

    def errors(self):
        return [line for line in self.lines() + self.lines(self.output_path)
                if " ERROR " in line or "Sanitizer" in line or "runtime error" in line]


def read_recording(path):
    """The datagrams of a recording (classic pcap, raw IPv4 with UDP): [(seconds, payload bytes)]."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 24:
        raise AssertionError("%s has no pcap file header" % path)
    magic = struct.unpack("<I", data[:4])[0]
    order = "<" if magic in (0xA1B2C3D4, 0xA1B23C4D) else ">"
    offset, out = 24, []
    while offset + 16 <= len(data):
        sec, frac, size, _ = struct.unpack(order + "IIII", data[offset:offset + 16])
        packet = data[offset + 16:offset + 16 + size]
        if len(packet) != size:
            raise AssertionError("%s ends inside a record" % path)
        ihl = (packet[0] & 0x0F) * 4
        out.append((sec + frac * 1e-6, packet[ihl + 8:]))
        offset += 16 + size
    return out


def pdu_type(payload):
    return payload[2] if len(payload) > 2 else None


def page_payloads(datagrams):
    return [p for _, p in datagrams if pdu_type(p) in (HEIGHT_PAGE, SOIL_PAGE)]


def check(condition, message):
    if not condition:
        raise AssertionError(message)
    print("ok:", message)


def check_only_received(receiver, pages, applied):
    """The receiver applied exactly `pages` (height, soil), as the message `applied` says, and sent none
    back."""
    check(receiver.applied(pages), applied)
    check(receiver.exported() == (0, 0), "%s sent no page back" % receiver.name)


def run_env():
    env = dict(os.environ)
    env.setdefault("ALSOFT_DRIVERS", "null")
    return env


def elapsed(start):
    return time.monotonic() - start

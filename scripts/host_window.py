"""Helpers for tests that drive the host's real window on their own X server: a private run root, the
host started in it, its window found, frames grabbed, real X input through xdotool. Used with Debian's
/usr/bin/python3 (PIL)."""
import os
import shutil
import subprocess
import sys
import time

from PIL import Image, ImageChops


def make_root(shared_root, private_root, host_attributes, startup_agents=None):
    """A run root of its own under private_root: the shared root's entries linked, its writable folders
    fresh, and a configuration whose <host> element carries host_attributes (a string of attributes) and
    the log file "host.log" in the private root. startup_agents, when given, is the start-up agent file's
    text. Answers the log file's path."""
    shutil.rmtree(private_root, ignore_errors=True)
    os.makedirs(private_root)
    writable = {"decals", "scenario", "pduLogs"}
    for name in os.listdir(shared_root):
        if name in writable or name == "config.xml" or (startup_agents and name == "startup_agents.xml"):
            continue
        os.symlink(os.path.join(shared_root, name), os.path.join(private_root, name))
    for name in writable:
        os.makedirs(os.path.join(private_root, name))
    log = os.path.join(private_root, "host.log")
    with open(os.path.join(shared_root, "config.xml")) as source:
        config = source.read().replace("<host ", '<host logFile="%s" %s ' % (log, host_attributes), 1)
    with open(os.path.join(private_root, "config.xml"), "w") as target:
        target.write(config)
    if startup_agents:
        with open(os.path.join(private_root, "startup_agents.xml"), "w") as target:
            target.write(startup_agents)
    return log


def start_host(command, output_path, cwd=None, environment=None):
    """The host program started with its output written to output_path as it runs (a pipe nobody reads
    fills up, and the host then stops in the middle of a log line). QUORVIS_HOST_PRELOAD, when set, is
    preloaded into the host alone."""
    environment = dict(environment or os.environ)
    if os.environ.get("QUORVIS_HOST_PRELOAD"):
        environment["LD_PRELOAD"] = os.environ["QUORVIS_HOST_PRELOAD"]
    with open(output_path, "w") as output:
        return subprocess.Popen(command, cwd=cwd, env=environment, stdout=output, stderr=subprocess.STDOUT)


def end_host(process, output_path, failed):
    """Kills the host if it still runs; prints the tail of its output when the test failed."""
    if process.poll() is None:
        process.kill()
    process.wait()
    if failed:
        with open(output_path, errors="replace") as output:
            print(output.read()[-4000:])


def window_of(pid, name=None):
    """The visible window of the process, or the visible window whose name matches; None while there is
    none."""
    args = ["search", "--onlyvisible"] + (["--name", name] if name else ["--pid", str(pid)])
    found = subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout.split()
    return found[0] if found else None


def grab_window(window, path, settle=0.0):
    """The window's picture, kept at path, after settle seconds (a few frames with the new state)."""
    time.sleep(settle)
    subprocess.run(["import", "-window", window, path], check=True)
    return Image.open(path).convert("RGB")


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True).stdout.strip()


def wait_for(predicate, seconds, what):
    deadline = time.time() + seconds
    while time.time() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    sys.exit("timed out waiting for " + what)


def drawn(image):
    """The image when no quadrant is black, else None."""
    w, h = image.size
    for qx in (0, 1):
        for qy in (0, 1):
            box = image.crop((qx * w // 2, qy * h // 2, (qx + 1) * w // 2, (qy + 1) * h // 2))
            if max(channel[1] for channel in box.getextrema()) < 30:
                return None
    return image


def difference(first, second, box):
    """Mean absolute difference per channel of two images within box (left, top, right, bottom)."""
    diff = ImageChops.difference(first.crop(box), second.crop(box)).convert("L")
    return sum(diff.getdata()) / float(diff.width * diff.height)


class Host:
    """The host running in a root on the test's display, its window focused and first drawn."""

    def __init__(self, host, root, images):
        self.images = images
        os.makedirs(images, exist_ok=True)
        self.output = os.path.join(images, "host_output.txt")
        self.process = start_host([host, "--root", root], self.output)
        self.window = wait_for(lambda: window_of(self.process.pid), 30, "the host's window")
        xdotool("windowfocus", "--sync", self.window)  # no window manager: focus, not activate
        # The first frame compiles the terrain's shaders, which takes a while on the software driver.
        wait_for(lambda: drawn(self.grab("start")), 60, "a first frame drawn in every quadrant")

    def grab(self, name, settle=0.5):
        """The window's picture after a few frames, kept as <images>/<name>.png."""
        return grab_window(self.window, os.path.join(self.images, name + ".png"), settle)

    def move(self, x, y):
        """The pointer to a window pixel (y from the top), through the X server as a user moves it."""
        xdotool("mousemove", "--window", self.window, str(x), str(y))

    def key(self, name, hold=0.5):
        """A key typed through the X server into the focused window and held for a while, so that a frame
        sees it down even when frames are slow."""
        xdotool("windowfocus", "--sync", self.window)
        xdotool("keydown", name)
        time.sleep(hold)
        xdotool("keyup", name)

    def quit(self):
        """Escape answered Yes, as a user ends the host; fails unless it ends with status 0."""
        self.key("Escape")
        question = wait_for(lambda: window_of(None, "^Exit$"), 10, "the Exit question")
        xdotool("windowfocus", "--sync", question)
        xdotool("key", "--window", question, "alt+y")
        status = self.process.wait(timeout=120)  # the leak scan at exit is slow on a loaded machine
        if status != 0:
            sys.exit(f"the host ended with status {status}")

    def stop(self, failed):
        """Ends the host; its output stays in <images>/host_output.txt, and its tail is printed when the
        test failed."""
        end_host(self.process, self.output, failed)


def read_log(path):
    with open(path) as log:
        return log.read()

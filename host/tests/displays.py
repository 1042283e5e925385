"""X servers of their own for windowed stations, and what the tests do on them: find a host's window, type
and click with xdotool, grab the window."""
import os
import subprocess
import tempfile
import time

from PIL import Image, ImageChops, ImageStat


class Display:
    """An Xvfb server with GLX, as cmake/run-with-xvfb.sh starts one; `env` runs a program on it."""

    def __init__(self):
        fd, self.display_file = tempfile.mkstemp(prefix="xvfb.")
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(fd), "-screen", "0", "1280x1024x24", "+extension", "GLX", "+render",
             "-noreset", "-nolisten", "tcp"], pass_fds=(fd,), stderr=subprocess.DEVNULL)
        os.close(fd)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and not os.path.getsize(self.display_file):
            if self.process.poll() is not None:
                raise AssertionError("Xvfb did not start")
            time.sleep(0.05)
        with open(self.display_file) as f:
            number = f.read().strip()
        if not number:
            raise AssertionError("Xvfb gave no display")
        self.name = ":" + number

    def env(self, base):
        env = dict(base)
        env.update(DISPLAY=self.name, LIBGL_ALWAYS_SOFTWARE="1", GALLIUM_DRIVER="llvmpipe")
        return env

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True,
                              env=self.env(os.environ)).stdout.strip()

    def window_of(self, pid, name=None):
        args = ["search", "--onlyvisible"] + (["--name", name] if name else ["--pid", str(pid)])
        found = subprocess.run(["xdotool", *args], capture_output=True, text=True,
                               env=self.env(os.environ)).stdout.split()
        return found[0] if found else None

    def grab(self, window, path):
        subprocess.run(["import", "-window", window, path], check=True, env=self.env(os.environ))
        return Image.open(path).convert("RGB")

    def close(self):
        self.process.terminate()
        self.process.wait(10)
        os.remove(self.display_file)


def wait_for(predicate, seconds, what):
    deadline = time.monotonic() + seconds
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.2)


def mean_difference(a, b, box=None):
    """Mean difference per channel value of two grabs, over `box` (left, top, right, bottom) or all."""
    if box:
        a, b = a.crop(box), b.crop(box)
    return sum(ImageStat.Stat(ImageChops.difference(a, b)).mean) / 3

"""The emulated VXI-11 gateway and the simulated driver, for the checks by
clients nobody here wrote. Runs inside the test's own network namespace."""

import ctypes
import subprocess


class EmulatedGateway:
    """vxi11_emulator started with `options`, until the with block ends."""

    def __init__(self, emulator, *options):
        self.command = [emulator, *options]

    def __enter__(self):
        self.process = subprocess.Popen(self.command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        if not line.startswith("ready"):
            self.process.kill()
            raise RuntimeError("the emulator did not start: %r" % line)
        return self

    def __exit__(self, *exc):
        self.process.stdin.close()  # its end of input ends it
        self.process.wait(timeout=30)


def read_simulated_driver(library):
    """The 4096 records and the 27 header bytes as the simulated driver
    serves them to the program: the same calls, in the same order."""
    sim = ctypes.CDLL(library)
    count = ctypes.c_int32.in_dll(sim, "user_ibcnt")
    data = sim.ibdev(0, 14, 0, 11, 1, 0)
    sim.ibclr(data)
    buffer = ctypes.create_string_buffer(7)
    records = []
    for _ in range(4096):
        sim.ibrd(data, buffer, 7)
        records.append(buffer.raw[: count.value])
    command = sim.ibdev(0, 15, 0, 13, 1, 0)
    sim.ibclr(command)
    sim.ibwrt(command, b"N0", 2)
    header = b""
    for _ in range(27):
        sim.ibrd(data, buffer, 1)
        header += buffer.raw[: count.value]
    sim.ibonl(data, 0)
    sim.ibonl(command, 0)
    return records, header

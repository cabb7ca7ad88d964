"""lxi-tools, a VXI-11 client nobody here wrote (through libtirpc, which asks
rpcbind's versions 4 and 3 before the portmapper's 2), against the emulated
gateway: "lxi scpi" links to "inst0" only, so the gateway is told that name
is the recorder's data address. It writes its command, then reads up to
END: the recorder's first record, as the simulated driver serves it. Its
refusals are checked too: a lock another client holds, a machine without
the VXI-11 service. Exits 77 when lxi-tools is not installed.

Usage: lxi_reads_recorder.py VXI11_EMULATOR SIMULATED_LIBGPIB"""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from emulated_gateway import EmulatedGateway, read_simulated_driver  # noqa: E402


def lxi(*arguments):
    run = subprocess.run(["lxi", "scpi", "-a", "127.0.0.1", "-t", "10", *arguments],
                         capture_output=True, text=True, timeout=60)
    return run.returncode, run.stdout + run.stderr


def main():
    if shutil.which("lxi") is None:
        print("skipped: no lxi (Debian's lxi-tools)")
        return 77
    emulator, library = sys.argv[1], sys.argv[2]
    records, _ = read_simulated_driver(library)
    expected = " ".join("0x%02x" % byte for byte in records[0])
    failures = 0

    with EmulatedGateway(emulator, "--alias=inst0=gpib0,14"):
        code, output = lxi("-x", "?")
    if code != 0 or output.split() != expected.split():
        failures += 1
        print("lxi read %r (exit %d), expected %r" % (output, code, expected))
    else:
        print("lxi read the first record as the simulated driver serves it: " + expected)

    cases = [
        ("a lock held by another client", ["--locked-by-other"], "11"),
        ("no VXI-11 service behind the portmapper", ["--no-core-service"], None),
        # lxi goes on after create_link's refusal (3) with link 0, which
        # the gateway does not know: its read is answered 4.
        ("no instrument under that name", [], "4"),
    ]
    for what, options, error in cases:
        with EmulatedGateway(emulator, "--alias=inst0=gpib0,14" if options else "--interface=gpib0", *options):
            code, output = lxi("-x", "?")
        if code == 0 or (error is not None and error not in output):
            failures += 1
            print("%s: lxi exit %d, said %r, expected a failure%s"
                  % (what, code, output, "" if error is None else " naming error " + error))
        else:
            print("%s: lxi refused: %s" % (what, " ".join(output.split())))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

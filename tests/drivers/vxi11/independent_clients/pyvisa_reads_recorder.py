"""pyvisa-py, a VXI-11 client nobody here wrote, reads the recorder through
the emulated gateway as an operator's script would: the 4096 records from
gpib0,14, then "N0" to gpib0,15 and the header. Each must be the bytes the
simulated driver serves. Exits 77 when pyvisa-py is not installed.

Usage: pyvisa_reads_recorder.py VXI11_EMULATOR SIMULATED_LIBGPIB"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from emulated_gateway import EmulatedGateway, read_simulated_driver  # noqa: E402

try:
    import pyvisa
except ImportError:
    print("skipped: no pyvisa (Debian's python3-pyvisa-py)")
    sys.exit(77)


def transfer(manager, eoi):
    """The records and header as pyvisa-py reads them."""
    data = manager.open_resource("TCPIP::127.0.0.1::gpib0,14::INSTR")
    command = manager.open_resource("TCPIP0::127.0.0.1::gpib0,15::INSTR")
    for resource in (data, command):
        resource.timeout = 10000
        resource.read_termination = None
        resource.write_termination = ""
    data.clear()
    if eoi == "record":
        # Each record ends with EOI: a read ends there.
        records = [data.read_raw() for _ in range(4096)]
    else:
        # No EOI between records: seven bytes at a time, as the program asks.
        records = [data.read_bytes(7) for _ in range(4096)]
    command.clear()
    command.write_raw(b"N0")
    header = b"".join(data.read_bytes(1) for _ in range(27))
    data.close()
    command.close()
    return records, header


def main():
    emulator, library = sys.argv[1], sys.argv[2]
    expected_records, expected_header = read_simulated_driver(library)
    failures = 0
    for eoi in ("record", "block", "never"):
        with EmulatedGateway(emulator, "--eoi=" + eoi):
            manager = pyvisa.ResourceManager("@py")
            records, header = transfer(manager, eoi)
            manager.close()
        wrong = [i for i, (got, want) in enumerate(zip(records, expected_records)) if got != want]
        if len(records) != 4096 or wrong:
            failures += 1
            first = wrong[0] if wrong else len(records)
            got = records[first][:40] if first < len(records) else b"(none)"
            print("eoi=%s: record %d differs: %r, expected %r" % (eoi, first + 1, got, expected_records[first]))
        if header != expected_header:
            failures += 1
            print("eoi=%s: header %r, expected %r" % (eoi, header, expected_header))
        if not wrong and header == expected_header:
            print("eoi=%s: pyvisa-py %s read 4096 records and the %d-byte header as the simulated driver serves them"
                  % (eoi, pyvisa.__version__, len(header)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

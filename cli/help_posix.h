// The help's paragraph on where the program looks for what it needs here.
#pragma once

#define NICOLET_PLATFORM_HELP                                                      \
  "Scaled values use the decimal mark of the locale for numbers (LC_ALL,\n"        \
  "LC_NUMERIC, LANG). An existing OUTPUT is replaced only by a complete file.\n"   \
  "OUTPUT - writes the export to standard output (./- names a file).\n"            \
  "The GPIB driver library libgpib-32.so is found through LD_LIBRARY_PATH and\n"   \
  "the system's library paths.\n"

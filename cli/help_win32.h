// The help's paragraph on where the program looks for what it needs here.
#pragma once

#define NICOLET_PLATFORM_HELP                                                      \
  "Scaled values use the decimal mark of the system's regional settings.\n"       \
  "An existing OUTPUT is replaced only by a complete file.\n"                      \
  "OUTPUT - writes the export to standard output (./- names a file).\n"            \
  "The GPIB driver GPIB-32.dll is looked for in this program's folder, then\n"  \
  "in the Windows system folders, then along PATH; never in the current\n"       \
  "folder.\n"

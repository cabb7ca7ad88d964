#pragma once

#include <string>

namespace transfer {

// What the operator chose for one transfer.
struct TransferOptions {
  std::string OutputPath;
  // The export goes to the process's standard output (the command line's
  // `-`) instead of OutputPath.
  bool StandardOutput = false;
  // Put between the fields of every line, unchanged: any length, empty too.
  std::string FieldSeparator = " ";
  // Data lines carry the sample texts as read instead of scaled values.
  bool RawData = false;
  // The samples are interleaved pairs of two channels.
  bool TwoChannels = false;
};

}  // namespace transfer

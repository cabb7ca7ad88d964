#include "transfer/run_transfer.h"

#include "gpib/gpib_binding.h"
#include "gpib/gpib_report.h"
#include "transfer/export_file.h"
#include "transfer/export_lines.h"
#include "transfer/interruption.h"
#include "transfer/scaled_export.h"
#include "transfer/waveform_record.h"

namespace transfer {

namespace {

using gpib::CommandDevice;
using gpib::DataDevice;
using gpib::Gpib;

// The instrument's two primary addresses: samples and header are read from
// the first, the command that asks for the header goes to the second.
constexpr std::int32_t kBoard = 0;
constexpr std::int32_t kDataAddress = 14;
constexpr std::int32_t kCommandAddress = 15;
constexpr std::int32_t kDataTimeout = 11;
constexpr std::int32_t kCommandTimeout = 13;
constexpr std::int32_t kAssertEoi = 1;
constexpr std::int32_t kNoEos = 0;
constexpr char kHeaderCommand[] = {'N', '0'};

// The addresses this run has opened, so that a run stopped half-way
// releases those and no handle left over from an earlier run.
struct OpenedDevices {
  bool data = false;
  bool command = false;
};

void OpenDataDevice(OpenedDevices& opened) {
  DataDevice = Gpib.ibdev(kBoard, kDataAddress, 0, kDataTimeout, kAssertEoi, kNoEos);
  opened.data = DataDevice >= 0;
  StopIfInterrupted();
  if (DataDevice < 0) gpib::ReportGpibError("1-ibdev error");
  Gpib.ibclr(DataDevice);
  StopIfInterrupted();
}

// A read that set ERR, or that delivered fewer bytes than the program
// keeps of it: the missing bytes would be made up from whatever the buffer
// held before, so it fails like any bus error. A stop request is looked at
// before this: a driver may end a read under way when the program is asked
// to stop (a gateway aborts it), and that read's failure is the stop the
// operator asked for, not a fault of the bus.
bool ReadFellShort(std::size_t bytesKept) {
  return gpib::GpibCallFailed() || gpib::CurrentIbcntl() < static_cast<std::int32_t>(bytesKept);
}

void ReadSamples(SampleTable& samples, TransferFeedback& feedback) {
  char record[kRecordSize] = {};
  for (int i = 1; i <= kSampleCount; ++i) {
    feedback.SetProgressPosition(i);
    Gpib.ibrd(DataDevice, record, kRecordSize);
    StopIfInterrupted();
    if (ReadFellShort(kSampleTextSize)) gpib::ReportGpibError("2-ibrd error");
    samples.Set(i, record);
  }
}

HeaderText ReadHeader(OpenedDevices& opened) {
  CommandDevice = Gpib.ibdev(kBoard, kCommandAddress, 0, kCommandTimeout, kAssertEoi, kNoEos);
  opened.command = true;
  StopIfInterrupted();
  Gpib.ibclr(CommandDevice);
  StopIfInterrupted();
  Gpib.ibwrt(CommandDevice, kHeaderCommand, sizeof kHeaderCommand);
  StopIfInterrupted();
  HeaderText header;
  header.reserve(kHeaderSize);
  char byte = 0;
  for (std::size_t k = 0; k < kHeaderSize; ++k) {
    Gpib.ibrd(DataDevice, &byte, 1);
    StopIfInterrupted();
    if (ReadFellShort(1)) gpib::ReportGpibError("3-ibrd error");
    header.push_back(byte);
  }
  return header;
}

void WriteExport(ExportFile& file, const TransferOptions& options, const SampleTable& samples,
                 const HeaderText& header) {
  const std::string_view separator = options.FieldSeparator;
  for (int k = 1; k <= static_cast<int>(kHeaderFields.size()); ++k) file.WriteLine(HeaderLine(k, header, separator));

  const int lines = DataLineCount(options.TwoChannels);
  if (options.RawData) {
    for (int i = 1; i <= lines; ++i) file.WriteLine(RawDataLine(i, samples, options.TwoChannels, separator));
    return;
  }
  const WaveformHeader scale = DecodeWaveformHeader(header);
  for (int i = 1; i <= lines; ++i) {
    file.WriteLine(options.TwoChannels
                       ? FormatScaledLine(i, scale, separator, samples.Entry(2 * i - 1), samples.Entry(2 * i))
                       : FormatScaledLine(i, scale, separator, samples.Entry(i)));
  }
}

// Leaves the instrument in local, offline, and the window idle: after a
// complete transfer and after a failed one alike.
void ReleaseInstrument(const OpenedDevices& opened, TransferFeedback& feedback) {
  feedback.ShowProgress(false);
  if (opened.data) Gpib.ibclr(DataDevice);
  if (opened.command) Gpib.ibclr(CommandDevice);
  if (opened.data) Gpib.ibonl(DataDevice, 0);
  if (opened.command) Gpib.ibonl(CommandDevice, 0);
  feedback.SetBusyCursor(false);
}

fs::ExportTarget OpenTarget(const TransferOptions& options) {
  return options.StandardOutput ? fs::OpenStandardOutput() : fs::OpenExportTarget(options.OutputPath);
}

}  // namespace

void RunTransfer(const TransferOptions& options, TransferFeedback& feedback) {
  ExportFile file(OpenTarget(options));
  // Asked to stop before anything was touched: only the check to undo.
  StopIfInterrupted();
  gpib::LoadGpibDriver();
  OpenedDevices opened;
  try {
    StopIfInterrupted();
    OpenDataDevice(opened);
    feedback.RepaintNow();
    feedback.SetBusyCursor(true);
    feedback.ShowProgress(true);

    SampleTable samples;
    ReadSamples(samples, feedback);
    const HeaderText header = ReadHeader(opened);
    WriteExport(file, options, samples, header);
    file.Commit();
  } catch (...) {
    file.Discard();
    ReleaseInstrument(opened, feedback);
    throw;
  }
  ReleaseInstrument(opened, feedback);
}

}  // namespace transfer

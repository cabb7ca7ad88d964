#include "plot/export_reader.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>
#include <vector>

#include "numbers/number_error.h"
#include "numbers/number_text.h"
#include "transfer/scaled_export.h"
#include "transfer/transfer_error.h"
#include "transfer/waveform_record.h"

namespace plot {

namespace {

using transfer::kHeaderFields;
using transfer::WaveformHeader;

constexpr int kHeaderLines = 7;
constexpr int kOneChannelDataLines = transfer::kSampleCount;
constexpr int kTwoChannelDataLines = transfer::kSampleCount / 2;
constexpr std::string_view kLineEnd = "\r\n";
// Far above any export (4103 lines of a few dozen characters, plus the
// separator): a bigger file is refused before it is read whole.
constexpr std::size_t kLargestFile = 64u * 1024u * 1024u;
// What a five-character sample text can hold: "-9999" to "99999".
constexpr std::int32_t kLowestSample = -9999;
constexpr std::int32_t kHighestSample = 99999;
// What the instrument itself sends: a sign and four digits.
constexpr std::int32_t kLargestSentSample = 9999;

bool Sendable(std::int32_t sample) { return sample >= -kLargestSentSample && sample <= kLargestSentSample; }

// A refusal on its way out: the line at fault and what is wrong with it.
struct Refused {
  int line;
  std::string what;
};

std::string Quoted(std::string_view text) {
  std::string quoted = "« ";
  for (const char c : text) quoted += c == '\0' ? std::string("\\0") : std::string(1, c);
  return quoted + " »";
}

std::string Sentence(const Refused& refused) {
  return "Ligne " + std::to_string(refused.line) + " : " + refused.what + ".";
}

Refused CutShort(int line) { return {line, "la ligne est coupée, le fichier s'arrête avant sa fin de ligne"}; }

struct Header {
  std::string separator;
  transfer::HeaderText text;  // the 27 characters, as in the file
  std::size_t dataStart = 0;  // offset of the first data line
};

// Line 1 shows the separator: everything between the label and the field's
// one character before the line end.
Header ReadHeaderLines(std::string_view bytes) {
  if (bytes.empty()) throw Refused{1, "le fichier est vide, ce n'est pas un export du Nicolet 2081"};
  Header header;
  std::size_t at = 0;
  for (int k = 1; k <= kHeaderLines; ++k) {
    const transfer::HeaderField& field = kHeaderFields[static_cast<std::size_t>(k - 1)];
    const std::string_view label = field.label;
    const std::string_view rest = bytes.substr(at);
    if (!rest.starts_with(label)) {
      if (label.starts_with(rest)) throw CutShort(k);
      throw Refused{k, Quoted(label) + " attendu en début de ligne" +
                           (k == 1 ? std::string(", ce fichier n'est pas un export du Nicolet 2081") : "")};
    }
    if (k == 1) {
      const std::size_t end = rest.find(kLineEnd, label.size() + field.length);
      if (end == std::string_view::npos) throw CutShort(1);
      header.separator = std::string(rest.substr(label.size(), end - field.length - label.size()));
    } else if (!rest.substr(label.size()).starts_with(header.separator)) {
      if (rest.size() < label.size() + header.separator.size()) throw CutShort(k);
      throw Refused{k, "le séparateur de la ligne 1 " + Quoted(header.separator) + " attendu après " + Quoted(label)};
    }
    const std::size_t fieldAt = label.size() + header.separator.size();
    if (rest.size() < fieldAt + field.length + kLineEnd.size()) throw CutShort(k);
    if (rest.substr(fieldAt + field.length, kLineEnd.size()) != kLineEnd)
      throw Refused{k, "le champ " + Quoted(label) + " doit avoir " + std::to_string(field.length) +
                           (field.length == 1 ? " caractère" : " caractères") + ", suivis de la fin de ligne"};
    header.text += rest.substr(fieldAt, field.length);
    at += fieldAt + field.length + kLineEnd.size();
  }
  header.dataStart = at;
  return header;
}

// The data lines split at CR LF; the last one must end too.
std::vector<std::string_view> SplitDataLines(std::string_view data) {
  std::vector<std::string_view> lines;
  lines.reserve(kOneChannelDataLines + 1);
  std::size_t at = 0;
  while (at < data.size()) {
    const std::size_t end = data.find(kLineEnd, at);
    if (end == std::string_view::npos) throw CutShort(kHeaderLines + static_cast<int>(lines.size()) + 1);
    lines.push_back(data.substr(at, end - at));
    at = end + kLineEnd.size();
  }
  return lines;
}

int FileLine(int dataIndex) { return kHeaderLines + dataIndex + 1; }

// The header's line (3 to 7) whose number field `DecodeWaveformHeader`
// could not read.
int FaultyHeaderLine(const transfer::HeaderText& text, const std::exception& error) {
  if (const auto* conversion = dynamic_cast<const transfer::ConversionError*>(&error)) {
    for (int k = 3; k <= kHeaderLines; ++k) {
      const std::string_view field = transfer::FieldText(text, kHeaderFields[static_cast<std::size_t>(k - 1)]);
      if (field.find(conversion->Text()) != std::string_view::npos) return k;
    }
  }
  // A norm beyond the range of a double: V-norm, unless H-norm alone is.
  std::string withoutVNorm = text;
  withoutVNorm.replace(transfer::kVNormField.position - 1, transfer::kVNormField.length, "1.0E 00");
  try {
    transfer::DecodeWaveformHeader(withoutVNorm, ',');
    return 6;
  } catch (const transfer::TransferError&) {
    return 7;
  }
}

// The header read as the scaled export reads it. Under ',' a norm field
// reads with either mark, and a field that reads under '.' reads the same.
std::optional<WaveformHeader> DecodeHeader(const transfer::HeaderText& text, char mark, Refused* failure) {
  try {
    return transfer::DecodeWaveformHeader(text, mark);
  } catch (const transfer::TransferError& error) {
    if (failure != nullptr) *failure = {FaultyHeaderLine(text, error), error.what()};
    return std::nullopt;
  }
}

double ToDouble(long double value, int line) {
  try {
    return numbers::RoundToDouble(value);
  } catch (const numbers::FloatOverflowError&) {
    throw Refused{line, "une valeur dépasse l'étendue des nombres que le programme affiche"};
  }
}

// Volts and seconds from the samples, by the scaled export's arithmetic.
void FillVolts(Trace& trace, const WaveformHeader& scale) {
  trace.seconds.resize(static_cast<std::size_t>(trace.lines));
  for (int c = 0; c < trace.channels; ++c) trace.volts[static_cast<std::size_t>(c)].resize(trace.seconds.size());
  for (int i = 0; i < trace.lines; ++i) {
    const auto at = static_cast<std::size_t>(i);
    trace.seconds[at] = ToDouble(transfer::LineTime(i + 1, scale), FileLine(i));
    for (int c = 0; c < trace.channels; ++c) {
      const auto channel = static_cast<std::size_t>(c);
      trace.volts[channel][at] = ToDouble(transfer::SampleVoltage(trace.steps[channel][at], scale), FileLine(i));
    }
  }
  trace.timesAllEqual = trace.lines > 1 && std::all_of(trace.seconds.begin(), trace.seconds.end(),
                                                       [&](double time) { return time == trace.seconds.front(); });
}

// ---- Raw exports: five-character sample texts at fixed places.

bool HasRawShape(const std::vector<std::string_view>& lines, std::size_t index, int channels,
                 std::string_view separator) {
  const std::string_view line = lines[index];
  if (channels == 1) return line.size() == transfer::kSampleTextSize;
  return line.size() == 2 * transfer::kSampleTextSize + separator.size() &&
         line.substr(transfer::kSampleTextSize, separator.size()) == separator;
}

Trace ReadRaw(const std::vector<std::string_view>& lines, int channels, const Header& header) {
  Trace trace;
  trace.kind = ExportKind::kRaw;
  trace.channels = channels;
  trace.lines = static_cast<int>(lines.size());
  for (int c = 0; c < channels; ++c) trace.steps[static_cast<std::size_t>(c)].resize(lines.size());
  const std::size_t secondAt = transfer::kSampleTextSize + header.separator.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    for (int c = 0; c < channels; ++c) {
      const std::string_view text = lines[i].substr(c == 0 ? 0 : secondAt, transfer::kSampleTextSize);
      try {
        trace.steps[static_cast<std::size_t>(c)][i] = numbers::ParseIntegerText(text);
      } catch (const numbers::ConversionError&) {
        throw Refused{FileLine(static_cast<int>(i)),
                      "l'échantillon " + Quoted(text) + " n'est pas une valeur entière correcte"};
      }
    }
  }
  Refused why{};
  if (const auto scale = DecodeHeader(header.text, ',', &why)) {
    try {
      FillVolts(trace, *scale);
      return trace;
    } catch (const Refused& beyond) {
      why = beyond;
    }
  }
  trace.seconds.clear();
  trace.volts = {};
  trace.voltsUnavailable = "Volts et secondes indisponibles, la ligne " + std::to_string(why.line) +
                           " ne les donne pas (" + why.what + ") : affichage en pas d'échantillon.";
  return trace;
}

// ---- Scaled exports: each line is checked against the line the program
// itself writes for the samples it is read as, byte for byte. That also
// settles where the values part when the decimal mark and the separator
// are the same character, or when there is no separator at all.

class ScaledLineReader {
 public:
  ScaledLineReader(const WaveformHeader& scale, char mark, std::string_view separator)
      : scale_(scale), mark_(mark), separator_(separator) {}

  // The samples of data line `line`, or why it is not a line of this export.
  void Read(std::string_view text, int line, int channels, std::int32_t* samples) const {
    const std::string time = numbers::FormatGeneralNumber(transfer::LineTime(line, scale_), mark_);
    if (!text.starts_with(time) || !text.substr(time.size()).starts_with(separator_))
      throw Refused{FileLine(line - 1), "le temps " + Quoted(time) + " suivi du séparateur " + Quoted(separator_) +
                                            " attendu en début de ligne"};
    const std::string_view values = text.substr(time.size() + separator_.size());
    if (channels == 1) {
      if (const auto sample = Sample(values)) {
        samples[0] = *sample;
        return;
      }
      throw Refused{FileLine(line - 1), Quoted(values) + " n'est pas la tension d'un échantillon de cet export"};
    }
    // Every place the separator stands may part the two values; where
    // several parts give a line the program writes, the one whose samples
    // the instrument can send (a sign and four digits) is the reading.
    std::optional<std::pair<std::int32_t, std::int32_t>> found;
    int foundCount = 0;
    int foundSendable = 0;
    for (std::size_t at = 1; at + separator_.size() < values.size(); ++at) {
      if (values.substr(at, separator_.size()) != separator_) continue;
      const auto first = Sample(values.substr(0, at));
      if (!first) continue;
      const auto second = Sample(values.substr(at + separator_.size()));
      if (!second) continue;
      const bool sendable = Sendable(*first) && Sendable(*second);
      ++foundCount;
      if (sendable) ++foundSendable;
      if (!found || (sendable && foundSendable == 1)) found = std::make_pair(*first, *second);
    }
    if (!found)
      throw Refused{FileLine(line - 1), Quoted(values) + " n'est pas la paire de tensions de deux voies de cet export"};
    if (foundSendable > 1 || (foundSendable == 0 && foundCount > 1))
      throw Refused{FileLine(line - 1),
                    "les tensions " + Quoted(values) + " se séparent de plusieurs façons en deux voies"};
    samples[0] = found->first;
    samples[1] = found->second;
  }

  // Sample steps are lost when every voltage is written as 0.
  bool KeepsSteps() const { return scale_.VNorm != 0; }

 private:
  // The sample whose voltage the program writes as `text`.
  std::optional<std::int32_t> Sample(std::string_view text) const {
    if (text.empty()) return std::nullopt;
    long double value = 0;
    try {
      value = numbers::ParseDecimalText(text, mark_);
    } catch (const numbers::NumberError&) {
      return std::nullopt;
    }
    if (scale_.VNorm == 0) {
      if (Voltage(scale_.VZero) == text) return scale_.VZero;
      return std::nullopt;
    }
    const long double steps = value / static_cast<long double>(scale_.VNorm);
    if (!(std::fabs(steps) <= 2.0L * kHighestSample)) return std::nullopt;
    const auto nearest = static_cast<std::int64_t>(std::llround(steps)) + scale_.VZero;
    for (const std::int64_t candidate : {nearest, nearest - 1, nearest + 1}) {
      if (candidate < kLowestSample || candidate > kHighestSample) continue;
      if (Voltage(static_cast<std::int32_t>(candidate)) == text) return static_cast<std::int32_t>(candidate);
    }
    return std::nullopt;
  }

  std::string Voltage(std::int32_t sample) const {
    return numbers::FormatGeneralNumber(transfer::SampleVoltage(sample, scale_), mark_);
  }

  WaveformHeader scale_;
  char mark_;
  std::string_view separator_;
};

Trace ReadScaledWith(const std::vector<std::string_view>& lines, int channels, const Header& header,
                     const WaveformHeader& scale, char mark) {
  const ScaledLineReader reader(scale, mark, header.separator);
  Trace trace;
  trace.kind = ExportKind::kScaled;
  trace.channels = channels;
  trace.lines = static_cast<int>(lines.size());
  for (int c = 0; c < channels; ++c) trace.steps[static_cast<std::size_t>(c)].resize(lines.size());
  std::int32_t samples[2] = {};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    reader.Read(lines[i], static_cast<int>(i) + 1, channels, samples);
    for (int c = 0; c < channels; ++c) trace.steps[static_cast<std::size_t>(c)][i] = samples[c];
  }
  FillVolts(trace, scale);
  if (!reader.KeepsSteps()) {
    trace.steps = {};
    trace.stepsUnavailable =
        "Pas d'échantillon indisponibles : avec un V-norm nul, toutes les tensions de ce fichier valent 0.";
  }
  return trace;
}

// The file's own decimal mark is the one under which every line reads back;
// a file without any mark in its numbers reads the same under both.
Trace ReadScaled(const std::vector<std::string_view>& lines, int channels, const Header& header) {
  Refused headerFault{};
  std::optional<Refused> furthest;
  bool decoded = false;
  for (const char mark : {'.', ','}) {
    const auto scale = DecodeHeader(header.text, mark, &headerFault);
    if (!scale) continue;
    decoded = true;
    try {
      return ReadScaledWith(lines, channels, header, *scale, mark);
    } catch (const Refused& refused) {
      if (!furthest || refused.line > furthest->line) furthest = refused;
    }
  }
  if (!decoded)
    throw Refused{headerFault.line, headerFault.what + ", les valeurs en volts et en secondes de ce fichier ne "
                                                       "peuvent pas être vérifiées"};
  throw *furthest;
}

// ---- The whole file.

int ChannelsByCount(std::size_t count) {
  if (count == kOneChannelDataLines) return 1;
  if (count == kTwoChannelDataLines) return 2;
  return 0;
}

std::size_t ExpectedLines(int channels) { return channels == 1 ? kOneChannelDataLines : kTwoChannelDataLines; }

bool AllRawShaped(const std::vector<std::string_view>& lines, int channels, std::string_view separator) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (!HasRawShape(lines, i, channels, separator)) return false;
  return true;
}

// The first data line tells one channel from two when the count does not.
int ChannelsByFirstLine(const std::vector<std::string_view>& lines, const Header& header, bool raw) {
  if (raw) return HasRawShape(lines, 0, 1, header.separator) ? 1 : 2;
  for (const char mark : {'.', ','}) {
    const auto scale = DecodeHeader(header.text, mark, nullptr);
    if (!scale) continue;
    std::int32_t samples[2] = {};
    try {
      ScaledLineReader(*scale, mark, header.separator).Read(lines[0], 1, 1, samples);
      return 1;
    } catch (const Refused&) {
    }
  }
  return 2;
}

[[noreturn]] void RefuseCount(std::size_t count, int channels) {
  const std::size_t expected = ExpectedLines(channels);
  const std::string kind = channels == 1 ? "un export à une voie" : "un export à deux voies";
  if (count > expected)
    throw Refused{FileLine(static_cast<int>(expected)),
                  "ligne en trop, " + kind + " finit à la ligne " + std::to_string(FileLine(static_cast<int>(expected) - 1))};
  throw Refused{FileLine(static_cast<int>(count)), "ligne de données manquante, " + kind + " a " +
                                                       std::to_string(FileLine(static_cast<int>(expected) - 1)) +
                                                       " lignes"};
}

Trace ReadData(std::string_view bytes, const Header& header) {
  const std::vector<std::string_view> lines = SplitDataLines(bytes.substr(header.dataStart));
  if (lines.empty()) throw Refused{kHeaderLines + 1, "aucune ligne de données, le fichier s'arrête après l'en-tête"};
  const bool firstLineRaw = HasRawShape(lines, 0, 1, header.separator) || HasRawShape(lines, 0, 2, header.separator);
  int channels = ChannelsByCount(lines.size());
  if (channels == 0) RefuseCount(lines.size(), ChannelsByFirstLine(lines, header, firstLineRaw));
  if (AllRawShaped(lines, channels, header.separator)) {
    try {
      return ReadRaw(lines, channels, header);
    } catch (const Refused& rawFault) {
      // A scaled line may happen to have a raw line's width.
      try {
        return ReadScaled(lines, channels, header);
      } catch (const Refused&) {
        throw rawFault;
      }
    }
  }
  if (firstLineRaw) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (!HasRawShape(lines, i, channels, header.separator)) {
        try {
          return ReadScaled(lines, channels, header);
        } catch (const Refused&) {
          throw Refused{FileLine(static_cast<int>(i)),
                        channels == 1 ? "une ligne brute d'une voie a 5 caractères"
                                      : "une ligne brute de deux voies a deux fois 5 caractères autour du séparateur"};
        }
      }
    }
  }
  return ReadScaled(lines, channels, header);
}

}  // namespace

ExportReading ReadExport(std::string_view bytes, const std::string& title) {
  ExportReading reading;
  try {
    if (bytes.size() > kLargestFile)
      throw Refused{FileLine(kOneChannelDataLines), "ligne en trop, le fichier est bien plus grand qu'un export"};
    const Header header = ReadHeaderLines(bytes);
    Trace trace = ReadData(bytes, header);
    trace.title = title;
    reading.trace = std::move(trace);
  } catch (const Refused& refused) {
    reading.refusal = Sentence(refused);
  }
  return reading;
}

ExportReading ReadExportFile(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::string title = slash == std::string::npos ? path : path.substr(slash + 1);
  std::ifstream file(path, std::ios::binary);
  std::string bytes;
  if (file) {
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekg(0, std::ios::beg);
    if (size > static_cast<std::streamoff>(kLargestFile)) {
      ExportReading reading;
      reading.refusal = "Ligne " + std::to_string(FileLine(kOneChannelDataLines)) +
                        " : ligne en trop, le fichier est bien plus grand qu'un export.";
      return reading;
    }
    if (size > 0) {
      bytes.resize(static_cast<std::size_t>(size));
      file.read(bytes.data(), size);
    }
  }
  if (!file) {
    ExportReading reading;
    reading.refusal = "Le fichier " + Quoted(path) + " ne peut pas être lu.";
    return reading;
  }
  return ReadExport(bytes, title);
}

}  // namespace plot

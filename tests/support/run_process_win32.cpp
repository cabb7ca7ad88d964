// CreateProcess takes one command line, which the child's C runtime splits
// again: each argument is quoted so that it comes back unchanged.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>

#include "tests/support/run_process.h"
#include "tests/support/scratch_dir.h"

namespace testing_support {
namespace {

std::string Quoted(const std::string& argument) {
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes double only before a quote, which itself gets one.
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, '\\');
  return out + "\"";
}

// Variable names are the same whatever their case.
struct NoCase {
  bool operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return std::toupper(static_cast<unsigned char>(x)) < std::toupper(static_cast<unsigned char>(y));
    });
  }
};

HANDLE OpenInherited(const std::string& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE file = CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path);
  return file;
}

// The child writes text in text mode, lines ending in CR LF: read back as
// text, as the tests compare it.
std::string AsText(std::string bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' || i + 1 == bytes.size() || bytes[i + 1] != '\n') text.push_back(bytes[i]);
  }
  return text;
}

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessSetup& setup) {
  // Pipes and timed signals serve the POSIX-only tests of stopped runs.
  if (setup.output != ProcessSetup::Output::kFile || setup.signal != 0)
    throw std::logic_error("RunProcess: only output into a file is done on Windows");
  const auto& environment = setup.environment;
  std::map<std::string, std::string, NoCase> variables;
  for (char** entry = _environ; entry != nullptr && *entry != nullptr; ++entry) {
    const char* equals = std::strchr(*entry + 1, '=');
    if (equals != nullptr) variables[std::string(*entry, static_cast<std::size_t>(equals - *entry))] = equals + 1;
  }
  for (const auto& [name, value] : environment) {
    if (value) variables[name] = *value;
    else variables.erase(name);
  }
  std::string block;
  for (const auto& [name, value] : variables) block += name + "=" + value + '\0';
  block += '\0';
  std::string commandLine;
  for (const auto& argument : argv) commandLine += (commandLine.empty() ? "" : " ") + Quoted(argument);

  // Output goes to files, so a chatty child can never block on a full pipe.
  ScratchDir scratch;
  const std::string outPath = scratch / "out", errPath = scratch / "err";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = OpenInherited("NUL", GENERIC_READ, OPEN_EXISTING);
  startup.hStdOutput = OpenInherited(outPath, GENERIC_WRITE, CREATE_ALWAYS);
  startup.hStdError = OpenInherited(errPath, GENERIC_WRITE, CREATE_ALWAYS);
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessA(argv[0].c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, block.data(),
                                      setup.workingDirectory.empty() ? nullptr : setup.workingDirectory.c_str(),
                                      &startup, &process);
  const DWORD startError = GetLastError();
  CloseHandle(startup.hStdInput);
  CloseHandle(startup.hStdOutput);
  CloseHandle(startup.hStdError);
  if (!started) throw std::runtime_error("cannot start " + argv[0] + ": error " + std::to_string(startError));

  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 0;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  ProcessResult result;
  result.exitCode = static_cast<int>(exitCode);
  result.out = AsText(ReadFileBytes(outPath));
  result.err = AsText(ReadFileBytes(errPath));
  return result;
}

}  // namespace testing_support

/*
 * Works out where the DLL's adapter is: the GPIB_PROLOGIX variable first, else the port named in
 * prologix.conf in the DLL's own folder. The file's baud rate then applies to whichever endpoint
 * parses. NamedPort reads the file afresh on each call and prints its problems to stderr.
 */
#include "drivers/prologix-dll/port_setting.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <vector>

#include "drivers/prologix/settings_file.h"

namespace prologix_dll {

std::string Variable(const char* name) {
  char value[1024];
  const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
  // A value of 1024 characters or more does not fit, so it reads as unset, just as an empty one
  // does.
  return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

namespace {

// This DLL's own folder, wherever the program found it.
std::string DllFolder() {
  HMODULE self = nullptr;
  // Passing this function's own address finds the DLL's module rather than the program's.
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&DllFolder), &self);
  std::vector<char> path(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameA(self, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return ".";
    // A length equal to the buffer's size means the path was cut short, so the buffer doubles:
    // 260, then 520, and so on.
    if (length < path.size()) {
      std::string file(path.data(), length);
      return file.substr(0, file.find_last_of("\\/"));
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace

std::string SettingsFilePath() { return DllFolder() + "\\prologix.conf"; }

prologix::Settings Settings() { return prologix::ReadSettingsFile(SettingsFilePath()); }

std::optional<prologix::Endpoint> NamedPort() {
  const prologix::Settings settings = prologix::ReadSettingsFile(SettingsFilePath());
  for (const std::string& problem : settings.problems) std::fprintf(stderr, "GPIB-32.dll: %s\n", problem.c_str());
  std::string port = Variable("GPIB_PROLOGIX");
  // The variable wins over the file whenever it is set and not empty.
  if (port.empty() && settings.port) port = *settings.port;
  auto endpoint = prologix::ParseEndpoint(port);
  // The file's baud rate applies even to a port named in the variable.
  if (endpoint && settings.baudRate) endpoint->baudRate = *settings.baudRate;
  return endpoint;
}

}  // namespace prologix_dll

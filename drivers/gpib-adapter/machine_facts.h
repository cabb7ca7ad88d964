// What this machine's files say about its GPIB set-up. The readers take the
// text of a file, so they work the same on any machine's files.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace gpib_adapter {

// Whether a gpib.conf text declares board 0: an interface section whose
// minor is 0 (in any of the number forms linux-gpib reads: 0, 00, 0x0).
// Comments are skipped; whether linux-gpib accepts the rest of the file is
// not judged here.
bool DeclaresBoardZero(const std::string& gpibConf);

// The major number that a /proc/devices text gives the character device
// `name` ("gpib" once a linux-gpib kernel driver is loaded).
std::optional<int> CharacterDeviceMajor(const std::string& procDevices, const std::string& name);

struct GroupEntry {
  std::string name;
  unsigned gid = 0;
  std::vector<std::string> members;
};

// The well-formed lines of an /etc/group text. Groups that only a directory
// service knows (LDAP, SSSD) are not in it.
std::vector<GroupEntry> ReadGroupFile(const std::string& groupFile);

// The whole file, or nullopt with errno telling why not.
std::optional<std::string> ReadWholeFile(const std::string& path);

}  // namespace gpib_adapter

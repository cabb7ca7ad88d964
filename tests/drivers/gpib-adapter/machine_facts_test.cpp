// What the adapter reads in a machine's files when it explains a failure:
// board 0 in gpib.conf, the GPIB driver in /proc/devices, the groups.
#include "drivers/gpib-adapter/machine_facts.h"

#include <gtest/gtest.h>

namespace {

using gpib_adapter::CharacterDeviceMajor;
using gpib_adapter::DeclaresBoardZero;
using gpib_adapter::ReadGroupFile;

// One gpib.conf text and whether it declares board 0.
struct ConfigurationCase {
  const char* what;
  const char* text;
  bool boardZero;
};

// Makes gtest name a failing case by its `what` text.
void PrintTo(const ConfigurationCase& c, std::ostream* out) { *out << c.what; }

class BoardZero : public ::testing::TestWithParam<ConfigurationCase> {};

// Board 0 means an interface section whose minor is zero in any notation, outside comments.
TEST_P(BoardZero, IsAnInterfaceWithMinorZero) { EXPECT_EQ(DeclaresBoardZero(GetParam().text), GetParam().boardZero); }

// Device sections, commented-out text and keys that only begin with "minor" must not count.
INSTANTIATE_TEST_SUITE_P(
    Texts, BoardZero,
    ::testing::Values(
        ConfigurationCase{"the usual file", "interface {\n minor = 0\n board_type = \"ni_pci\"\n}\n", true},
        ConfigurationCase{"on one line, no blanks", "interface{minor=0}", true},
        ConfigurationCase{"zero written in hexadecimal", "interface { minor = 0x0 }", true},
        ConfigurationCase{"zero written twice", "interface { minor = 00 }", true},
        ConfigurationCase{"the second of two interfaces", "interface { minor = 1 }\ninterface { minor = 0 }", true},
        ConfigurationCase{"only board 1", "interface { minor = 1 }", false},
        ConfigurationCase{"board 10", "interface { minor = 10 }", false},
        ConfigurationCase{"minor 0 of a device only", "device { minor = 0 name = \"x\" pad = 14 }", false},
        ConfigurationCase{"board 0 in a comment", "/* interface { minor = 0 } */ interface { minor = 1 }", false},
        ConfigurationCase{"a comment inside the section", "interface { /* the card */ minor = 0 }", true},
        ConfigurationCase{"minor_x is another setting", "interface { minor_x = 0 }", false},
        ConfigurationCase{"empty file", "", false}));

TEST(ProcDevices, GivesTheMajorOfACharacterDeviceOnly) {
  // Majors sit before "Block devices:". "sd" appears only after that line, and "gpi" is only a
  // prefix of a name.
  const std::string devices = "Character devices:\n  1 mem\n160 gpib\n180 usb\n\nBlock devices:\n  7 loop\n 66 sd\n";
  EXPECT_EQ(CharacterDeviceMajor(devices, "gpib"), 160);
  EXPECT_EQ(CharacterDeviceMajor(devices, "mem"), 1);
  EXPECT_EQ(CharacterDeviceMajor(devices, "sd"), std::nullopt) << "a block device";
  EXPECT_EQ(CharacterDeviceMajor(devices, "gpi"), std::nullopt);
  // No gpib line, or no text at all, gives no major.
  EXPECT_EQ(CharacterDeviceMajor("Character devices:\n  1 mem\n", "gpib"), std::nullopt);
  EXPECT_EQ(CharacterDeviceMajor("", "gpib"), std::nullopt);
}

// Lines without enough fields, with an empty gid or with a gid that is not all digits are dropped.
// A member list of "," yields no members.
TEST(GroupFile, ReadsNamesNumbersAndMembersAndSkipsBrokenLines) {
  const auto groups = ReadGroupFile(
      "root:x:0:\n"
      "gpib:x:4321:alice,nobody\n"
      "broken line\n"
      "nonumber:x::alice\n"
      "letters:x:12a:\n"
      "plugdev:x:46:bob\n"
      "empty:x:99:,\n");
  // Seven lines, three of them broken, leave four groups in file order.
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[0].name, "root");
  EXPECT_EQ(groups[0].gid, 0u);
  EXPECT_TRUE(groups[0].members.empty());
  EXPECT_EQ(groups[1].name, "gpib");
  EXPECT_EQ(groups[1].gid, 4321u);
  EXPECT_EQ(groups[1].members, (std::vector<std::string>{"alice", "nobody"}));
  EXPECT_EQ(groups[2].name, "plugdev");
  EXPECT_EQ(groups[2].members, std::vector<std::string>{"bob"});
  EXPECT_EQ(groups[3].name, "empty");
  EXPECT_TRUE(groups[3].members.empty());
}

}  // namespace

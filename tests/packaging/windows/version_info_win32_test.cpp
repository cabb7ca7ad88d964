// The name under which Windows shows each program (task bar, Task Manager,
// the file's properties) is the FileDescription of its version resource;
// the window's is the application title, not the window's caption.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/win32/wide_text.h"
#include "app/window_layout.h"

namespace {

using app::win32::Wide;

std::vector<std::string> programs;  // nicolet2081.exe, nicolet2081-cli.exe

// Wine takes a Unix path given to a Windows program as one on its own
// drive, so a build folder's path is turned into one on drive Z:.
std::wstring WindowsPath(const std::string& path) {
  std::wstring wide = Wide(path);
  if (!wide.empty() && wide.front() == L'/') wide = L"Z:" + wide;
  return wide;
}

// The version resource's strings, in the language and code page its
// translation table names first.
class VersionInfo {
 public:
  explicit VersionInfo(const std::string& program) {
    const std::wstring path = WindowsPath(program);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) return;
    data_.resize(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, data_.data())) data_.clear();
  }

  bool Found() const { return !data_.empty(); }

  // Language and code page, as the translation table gives them.
  std::pair<WORD, WORD> Translation() const {
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data_.data(), L"\\VarFileInfo\\Translation", &value, &length) || length < 4)
      return {0, 0};
    const auto* words = static_cast<const WORD*>(value);
    return {words[0], words[1]};
  }

  std::wstring String(const wchar_t* name) const {
    const auto [language, codePage] = Translation();
    wchar_t key[64];
    swprintf(key, 64, L"\\StringFileInfo\\%04x%04x\\%ls", language, codePage, name);
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data_.data(), key, &value, &length) || length == 0) return L"";
    return static_cast<const wchar_t*>(value);
  }

  // The fixed part's file version, as four numbers.
  std::wstring FixedVersion() const {
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data_.data(), L"\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO)) return L"";
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    return std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." + std::to_wstring(LOWORD(fixed->dwFileVersionMS)) +
           L"." + std::to_wstring(HIWORD(fixed->dwFileVersionLS)) + L"." +
           std::to_wstring(LOWORD(fixed->dwFileVersionLS));
  }

 private:
  std::vector<char> data_;
};

struct ProgramCase {
  std::size_t index;
  const char* fileName;
  std::string_view description;
};

class VersionInfoTest : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(VersionInfoTest, NamesTheProgramAndItsVersion) {
  const ProgramCase& program = GetParam();
  ASSERT_LT(program.index, programs.size()) << "the programs' paths are the test's arguments";
  const VersionInfo info(programs[program.index]);
  ASSERT_TRUE(info.Found()) << programs[program.index] << " has no version resource";
  // French (France) in Windows-1252, the language of the program's texts.
  EXPECT_EQ(info.Translation(), std::make_pair(WORD(0x040C), WORD(1252)));
  EXPECT_EQ(info.String(L"FileDescription"), Wide(program.description));
  EXPECT_EQ(info.String(L"ProductName"), Wide(app::kApplicationTitle));
  EXPECT_EQ(info.String(L"OriginalFilename"), Wide(program.fileName));
  EXPECT_EQ(info.String(L"FileVersion"), Wide(NICOLET_VERSION));
  EXPECT_EQ(info.FixedVersion(), Wide(NICOLET_VERSION) + L".0");
}

INSTANTIATE_TEST_SUITE_P(
    Programs, VersionInfoTest,
    ::testing::Values(ProgramCase{0, "nicolet2081.exe", app::kApplicationTitle},
                      ProgramCase{1, "nicolet2081-cli.exe", "Nicolet 2081, ligne de commande"}),
    [](const auto& info) { return info.param.index == 0 ? std::string("Window") : std::string("CommandLine"); });

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int k = 1; k < argc; ++k) programs.emplace_back(argv[k]);
  return RUN_ALL_TESTS();
}

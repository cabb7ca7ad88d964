#include "tests/support/scratch_dir.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "tests/support/environment.h"

namespace testing_support {
namespace {

constexpr const char kRunVariable[] = "NICOLET_TEST_RUN";

// A random number per test program, handed down to its children through the
// environment.
std::string RunNumber() {
  static const std::string number = [] {
    if (const char* inherited = std::getenv(kRunVariable)) return std::string(inherited);
    const std::string fresh = std::to_string(std::random_device{}() % 1000000000u) +
                              std::to_string(std::random_device{}() % 1000000000u);
    SetVariable(kRunVariable, fresh);
    return fresh;
  }();
  return number;
}

}  // namespace

// Where death tests start the test program afresh (Windows has no fork), the
// child builds the same fixture again; the folders are named by the run, the
// test and their order within it, so the child finds its parent's folders
// and both look at the same files.
ScratchDir::ScratchDir() {
  static std::string lastTest;
  static int order = 0;
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "outside";
  if (name != lastTest) order = 0;
  lastTest = name;
  name = "nicolet-" + RunNumber() + "-" + std::to_string(std::hash<std::string>{}(name) % 100000000u) + "-" +
         std::to_string(order++);
  path_ = std::filesystem::temp_directory_path() / name;
  std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ScratchDir::Entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::vector<std::string> SplitCrLfLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(bytes.substr(start, end - start));
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

std::vector<std::string> ReadTextLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace testing_support

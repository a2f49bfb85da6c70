// Every input kept under tests/fuzz (regressions/<target>/ and the hand
// seeds in seeds/<target>/) through the body of its fuzz target, in the
// normal build: a failed check or a sanitizer report stops the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzTargets.h"

namespace zarn {
namespace {

struct Target {
  const char* name;
  int (*body)(const u8*, size_t);
};

const Target kTargets[] = {
    {"argscan", fuzzArgScan}, {"envblock", fuzzEnvBlock}, {"lexer", fuzzLexer},
    {"program", fuzzProgram}, {"script", fuzzScript},     {"variable", fuzzVariable},
};

std::vector<std::filesystem::path> keptInputs(const char* target) {
  std::vector<std::filesystem::path> files;
  for (const char* kind : {"regressions", "seeds"}) {
    std::filesystem::path dir = std::filesystem::path(ZARN_FUZZ_INPUTS) / kind / target;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
      if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

void PrintTo(const Target& target, std::ostream* os) { *os << target.name; }

class FuzzTarget : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzTarget, KeptInputsRunClean) {
  const Target& target = GetParam();
  std::vector<std::filesystem::path> files = keptInputs(target.name);
  ASSERT_FALSE(files.empty()) << "no kept inputs for " << target.name;
  for (const auto& path : files) {
    SCOPED_TRACE(path.string());
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good());
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(0, target.body(reinterpret_cast<const u8*>(bytes.data()), bytes.size()));
  }
}

// An empty input is a valid input for every target.
TEST_P(FuzzTarget, EmptyInput) {
  const u8 none = 0;
  EXPECT_EQ(0, GetParam().body(&none, 0));
}

INSTANTIATE_TEST_SUITE_P(FuzzRegression, FuzzTarget, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<Target>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zarn

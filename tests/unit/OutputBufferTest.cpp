#include "platform/OutputBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace zarn {
namespace {

// The system calls an eight-byte block makes: held bytes go out when the
// next write does not fit, a write larger than the block goes out whole
// right after them, and flush sends what is held once.
TEST(OutputBuffer, FillsThenSendsInOrder) {
  OutputBuffer<8> buffer;
  std::vector<std::string> sent;
  auto send = [&](const char* p, size_t n) { sent.emplace_back(p, n); };
  auto put = [&](const char* s) { buffer.put(s, std::strlen(s), send); };
  put("abc");
  put("defgh");  // fills the block exactly
  EXPECT_TRUE(sent.empty());
  put("i");
  put("123456789");  // larger than the block
  put("");
  buffer.flush(send);
  put("j");
  buffer.flush(send);
  buffer.flush(send);
  EXPECT_EQ(sent, (std::vector<std::string>{"abcdefgh", "i", "123456789", "j"}));
}

}  // namespace
}  // namespace zarn

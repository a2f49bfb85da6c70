/*
 * Checks which carriage returns disappear when two kinds of writes share one stream. Each case
 * replays its writes through a single StreamLineEnds object, which has to remember between calls
 * whether a line feed came last, and compares the collected bytes with the expected stream.
 */
#include "platform/StreamLineEnds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn {
namespace {

// One write: formatted (the console's write) or passed (standard output's
// bytes, which reach the stream whole).
struct Write {
  bool formatted;
  const char* text;
};

std::string streamOf(const std::vector<Write>& writes) {
  StreamLineEnds ends;
  std::string out;
  for (const Write& w : writes) {
    std::string text(w.text);
    if (w.formatted) {
      ends.formatted(text.data(), text.size(), [&](const char* p, size_t n) { out.append(p, n); });
    } else {
      out += text;
      // Passed bytes go out unchanged, but the object must still see them: after "out\n" a
      // formatted "\rx" loses its carriage return, while after "b" a formatted "\rc" keeps it.
      ends.passed(text.data(), text.size());
    }
  }
  return out;
}

TEST(StreamLineEnds, CarriageReturnAfterLineFeedIsDropped) {
  struct Case {
    const char* what;
    std::vector<Write> writes;
    const char* stream;
  } cases[] = {
      {"one write", {{true, "a\n\rb\n\r"}}, "a\nb\n"},
      {"split pair", {{true, "a\n"}, {true, "\rb"}}, "a\nb"},
      {"split after an empty write", {{true, "a\n"}, {true, ""}, {true, "\rb"}}, "a\nb"},
      {"carriage return alone is kept", {{true, "a\rb\r"}}, "a\rb\r"},
      {"only the first one goes", {{true, "\n\r\r"}}, "\n\r"},
      {"a first carriage return is kept", {{true, "\rx"}}, "\rx"},
      {"after standard output's line feed", {{false, "out\n"}, {true, "\rx"}}, "out\nx"},
      {"standard output keeps its own", {{true, "a\n"}, {false, "\rout"}}, "a\n\rout"},
      {"standard output without a line feed", {{true, "a\n"}, {false, "b"}, {true, "\rc"}}, "a\nb\rc"},
  };
  for (const Case& c : cases) EXPECT_EQ(streamOf(c.writes), c.stream) << c.what;
}

}  // namespace
}  // namespace zarn

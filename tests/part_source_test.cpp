#include "run/part_source.h"

#include <gtest/gtest.h>

#include <string>

#include "growing_file.h"

namespace kelvo {
namespace {

// Reads the whole of `source`.
std::string allOf(PartSource& source) {
  std::string bytes;
  char buffer[300];
  for (size_t got; (got = source.read(buffer, sizeof buffer)) > 0;) bytes.append(buffer, got);
  return bytes;
}

// The parts of a file hold every byte from the start to the physical end once, in order, also
// when the file grows between the search for one part's start and the search for the end of the
// part before: the last part is opened before the file grows, and every part is read after. The
// file's last line ends in a CR that an LF joins later, has a CR LF, or has no line end; the last
// part's own bytes hold none of its line ends.
TEST(PartSource, PartsMeetExactlyHoweverTheFileGrows) {
  struct Case {
    std::string lastLine;
    std::string later;
  };
  const Case cases[] = {{std::string(16, 'b') + "\r", "\n" + std::string(20, 'l') + ",x\r\n"},
                        {std::string(16, 'b') + "\r\n", "lost,line\r\n"},
                        {std::string(16, 'b'), std::string(7000, 'y') + "\r\nlost,line\r\n"}};
  for (const Case& c : cases) {
    std::string data;
    for (int i = 0; i < 2728; ++i) data += "a\r\n";
    data += c.lastLine + c.later;
    GrowingFile file(data, c.later.size());
    const PartLayout layout(file.placedSize(), 4096);
    ASSERT_EQ(layout.partCount, 3);
    PartSource last(file, layout, [] { return true; });
    last.open(2);
    file.grow();
    std::string parts;
    for (int64_t part = 0; part < 2; ++part) {
      PartSource source(file, layout, [] { return true; });
      source.open(part);
      parts += allOf(source);
    }
    parts += allOf(last);
    EXPECT_EQ(parts, data) << "last line of " << c.lastLine.size() << " bytes";
  }
}

}  // namespace
}  // namespace kelvo

/*
 * Runs PlainTextBlocks::split() on small texts with tiny block sizes, so that line, word,
 * character and link cuts all come up within a few bytes. The helpers glue the blocks back
 * together and look at their first bytes. The tests then compare the result with the whole text,
 * with the exact blocks expected, or with the links Linkify finds in the uncut text.
 */
#include "models/reader/PlainTextBlocks.h"

#include <gtest/gtest.h>

#include <string>

namespace quillmere {
namespace {

using PlainTextBlocks::Block;

// Undoes a split: a break is put back where endsLine is set and nothing where a long line goes on,
// so a lost or doubled byte shows as a difference from the source text.
std::string joined(const std::vector<Block>& blocks) {
  std::string text;
  for (const auto& block : blocks) text += block.text + (block.endsLine ? "\n" : "");
  return text;
}

std::string repeated(std::string_view piece, int times) {
  std::string text;
  for (int n = 0; n < times; ++n) text += piece;
  return text;
}

// UTF-8 continuation bytes have the form 10xxxxxx. The second byte of "é", 0xA9, masks to 0x80 and
// fails, while its first, 0xC3, masks to 0xC0 and passes.
bool startsCharacter(const std::string& text) {
  return text.empty() || (static_cast<unsigned char>(text.front()) & 0xC0) != 0x80;
}

TEST(PlainTextBlocksTest, BlocksGiveBackTheTextInBoundedPieces) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;  // the text with its line breaks as "\n"
  };
  const std::string lines = repeated("a short line\n", 10);
  const std::string words = repeated("word ", 20);
  const std::vector<Case> cases = {
      {"empty", "", ""},
      {"fits in one", "one\n\ntwo\n", "one\n\ntwo\n"},
      {"CRLF and lone CR", "one\r\ntwo\rthree\r\n\r\nfour", "one\ntwo\nthree\n\nfour"},
      {"many short lines", lines, lines},
      {"blank lines between long ones", repeated("x", 20) + "\n\n\n" + repeated("y", 20),
       repeated("x", 20) + "\n\n\n" + repeated("y", 20)},
      {"one long line of words", words, words},
      {"one long line without a space", repeated("x", 100), repeated("x", 100)},
      {"one long line of two- and four-byte characters", repeated("é😀", 30), repeated("é😀", 30)},
      {"ends with a line break", lines + repeated("z", 40) + "\r\n", lines + repeated("z", 40) + "\n"},
  };
  // Small enough to force every kind of cut. In the "é😀" case, 2 + 4 bytes a pair, byte 16 falls
  // inside the third "😀", so the first block has to stop at 14.
  constexpr size_t kBound = 16;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto blocks = PlainTextBlocks::split(c.text, kBound);
    // Empty text must still give one block; the check is fatal because back() below needs one.
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(joined(blocks), c.expected) << "no text lost, doubled or added";
    EXPECT_FALSE(blocks.back().endsLine);
    for (const auto& block : blocks) {
      EXPECT_LE(block.text.size(), kBound) << block.text;
      EXPECT_TRUE(startsCharacter(block.text)) << "a character cut in two";
      EXPECT_EQ(block.text.find('\r'), std::string::npos);
    }
  }
}

TEST(PlainTextBlocksTest, CutsAtTheLastLineBreakThenAfterASpaceThenAnywhere) {
  auto texts = [](const std::vector<Block>& blocks) {
    std::vector<std::pair<std::string, bool>> out;
    for (const auto& block : blocks) out.emplace_back(block.text, block.endsLine);
    return out;
  };
  using Texts = std::vector<std::pair<std::string, bool>>;
  // "aaa\nbbb" is 7 bytes, and taking in the next line would make 14, over the limit of 10. The
  // break at the cut is dropped from the text and kept as endsLine.
  EXPECT_EQ(texts(PlainTextBlocks::split("aaa\nbbb\ncccccc\nddddd", 10)),
            (Texts{{"aaa\nbbb", true}, {"cccccc", true}, {"ddddd", false}}));
  // Ten bytes reach into "ipsum", so the cut goes back to just after the space, which stays with
  // the first block.
  EXPECT_EQ(texts(PlainTextBlocks::split("lorem ipsum dolor sit", 10)),
            (Texts{{"lorem ", false}, {"ipsum ", false}, {"dolor sit", false}}));
  EXPECT_EQ(texts(PlainTextBlocks::split("abcdefghijklmnopqrstuvwxy", 10)),
            (Texts{{"abcdefghij", false}, {"klmnopqrst", false}, {"uvwxy", false}}));
  // Eleven bytes: the cut backs off to the start of the fourth "é".
  EXPECT_EQ(texts(PlainTextBlocks::split("ééééé", 7)), (Texts{{"ééé", false}, {"éé", false}}));
}

TEST(PlainTextBlocksTest, LinksAreNeverCutAndPointIntoTheirBlock) {
  const std::string text = "see https://x.io/report for it; a much longer one https://northwind.example/a/b/c/d/e/f\n"
                           "mail ann@x.io";
  const auto whole = Linkify::find(text);
  ASSERT_EQ(whole.size(), 3u);
  // The first link is 19 bytes and fits a block of 20; the second is 37 and cannot.
  const auto blocks = PlainTextBlocks::split(text, 20);
  EXPECT_EQ(joined(blocks), text);
  std::vector<std::string> shown;
  std::vector<std::string> urls;
  for (const auto& block : blocks) {
    for (const auto& link : block.links) {
      // Offsets must count from the start of the block; ones left over from the whole text would
      // soon run past its end.
      ASSERT_LE(link.end, block.text.size());
      shown.push_back(block.text.substr(link.begin, link.end - link.begin));
      urls.push_back(link.url);
    }
  }
  std::vector<std::string> expectedShown;
  std::vector<std::string> expectedURLs;
  for (const auto& link : whole) {
    expectedShown.push_back(text.substr(link.begin, link.end - link.begin));
    expectedURLs.push_back(link.url);
  }
  // Comparing in order also catches a link reported twice or in the wrong block.
  EXPECT_EQ(shown, expectedShown);
  EXPECT_EQ(urls, expectedURLs);
  // The link longer than a block starts one and ends it.
  bool longBlock = false;
  for (const auto& block : blocks)
    longBlock |= block.text == "https://northwind.example/a/b/c/d/e/f";
  EXPECT_TRUE(longBlock);
}

TEST(PlainTextBlocksTest, NoLinksPastTheLimitCountedOnTheTextAsGiven) {
  // Under the limit once "\r\n" reads as "\n", over it as given.
  std::string text = "https://x.io\r\n";
  while (Linkify::utf16Length(text) <= Linkify::kMaxUTF16Units) text += "line\r\n";
  // Each "\r\n" counts as two units here but as one after conversion, so counting on the converted
  // text would wrongly let the first line's link through.
  for (const auto& block : PlainTextBlocks::split(text)) EXPECT_TRUE(block.links.empty());
  text.resize(1000);
  EXPECT_EQ(PlainTextBlocks::split(text).front().links.size(), 1u);
}

}  // namespace
}  // namespace quillmere

/*
 * Checks the prompt and reply rules with small tables of input and expected output, needing no
 * model. Each test passes its rows through one function, and because the checks are non-fatal, a
 * failing row does not hide the rows after it. The prompt, cleaning and tidying tables print their
 * input on failure to identify the row.
 */
#include "local-model/ChatFormat.h"

#include <gtest/gtest.h>

namespace quillmere {
namespace {

TEST(ChatFormat, FallbackPromptFollowsTheTemplatesMarkers) {
  struct Case {
    const char* templateText;
    std::optional<std::string> prompt;
  };
  // The first two rows carry several markers at once and fix their precedence. The empty template
  // shares its result with the third marker, while an unknown one must give no prompt at all.
  const Case cases[] = {
      {"x <|turn> y <start_of_turn> <|im_start|>", "<|turn>system\nS<turn|>\n<|turn>user\nU<turn|>\n<|turn>model\n"},
      {"<start_of_turn> <|im_start|>", "<start_of_turn>user\nS\n\nU<end_of_turn>\n<start_of_turn>model\n"},
      {"<|im_start|>", "<|im_start|>system\nS<|im_end|>\n<|im_start|>user\nU<|im_end|>\n<|im_start|>assistant\n"},
      {"", "<|im_start|>system\nS<|im_end|>\n<|im_start|>user\nU<|im_end|>\n<|im_start|>assistant\n"},
      {"[INST] something else", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ChatFormat::fallbackPrompt(c.templateText, "S", "U"), c.prompt) << c.templateText;
}

TEST(ChatFormat, ThinkingSwitchClosesAnEmptySectionOnce) {
  struct Case {
    const char* templateText;
    const char* prompt;
    const char* result;
  };
  // The second row already ends with a closed section and must stay unchanged; the last two
  // templates never mention the tag.
  const Case cases[] = {
      {"<think>", "P\n", "P\n<think>\n\n</think>\n\n"},
      {"<think>", "P<think>\n\n</think>\n\n", "P<think>\n\n</think>\n\n"},
      {"", "P\n", "P\n"},
      {"<|im_start|>", "P\n", "P\n"},
  };
  for (const Case& c : cases) {
    // The function appends in place, so each row works on its own copy.
    std::string prompt = c.prompt;
    ChatFormat::applyThinkingSwitch(c.templateText, prompt);
    EXPECT_EQ(prompt, c.result);
  }
}

TEST(ChatFormat, LongPromptsKeepTheirEnd) {
  // The reserve is 350 + 8 = 358, and 4096 - 358 = 3738.
  EXPECT_EQ(ChatFormat::promptTokensKept(5000, 4096, 350), 3738u);
  EXPECT_EQ(ChatFormat::promptTokensKept(3000, 4096, 350), 3000u);
  // Here the reserve of 18 is larger than the context of 16, so nothing may be kept.
  EXPECT_EQ(ChatFormat::promptTokensKept(100, 16, 10), 0u);
}

TEST(ChatFormat, CleaningHidesSectionsAndTrims) {
  // Removing a section leaves the spaces on both sides of it, hence the double spaces in the
  // expected text; only the outer ends are trimmed. An open section hides everything after it,
  // even another opener.
  const std::pair<const char*, const char*> cases[] = {
      {"  Answer \n", "Answer"},
      {"<think>plan</think>\n\nAnswer", "Answer"},
      {"<think>plan without end", ""},
      {"Before <think>x</think> middle <think>y</think> after", "Before  middle  after"},
      {"<|channel>analysis<channel|>final", "final"},
      {"<|channel>open <think>", ""},
      {"A <think>half</think> B <|channel>c", "A  B"},
  };
  for (auto [text, cleaned] : cases) EXPECT_EQ(ChatFormat::cleanReply(text), cleaned) << text;
}

TEST(ChatFormat, TidyingMakesBulletsAndDropsBold) {
  // A marker counts only at the very start of a line and with a space after it, so the indented
  // row and "-no space" come back unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"* one\n*   two\n- three\n-   four", "\u2022 one\n\u2022 two\n\u2022 three\n\u2022 four"},
      {"A **bold** word", "A bold word"},
      {"  * indented", "  * indented"},
      {"* **Item**: text\n\nDone", "\u2022 Item: text\n\nDone"},
      {"-no space", "-no space"},
  };
  for (auto [text, tidied] : cases) EXPECT_EQ(ChatFormat::tidyReply(text), tidied) << text;
}

}  // namespace
}  // namespace quillmere

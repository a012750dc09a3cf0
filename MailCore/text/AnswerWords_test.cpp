#include "text/AnswerWords.h"

#include <gtest/gtest.h>

#include <random>

namespace quillmere {
namespace {

std::vector<std::string> texts(const std::vector<AnswerWord>& words) {
  std::vector<std::string> result;
  for (const auto& word : words) result.emplace_back(word.text);
  return result;
}

// The ASCII rule written plainly: runs of [A-Za-z0-9], lower-cased.
std::vector<std::string> plainWords(const std::string& text, size_t minLength) {
  std::vector<std::string> result;
  std::string word;
  for (size_t i = 0; i <= text.size(); ++i) {
    const char c = i < text.size() ? text[i] : ' ';
    if (std::isalnum(static_cast<unsigned char>(c))) {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else {
      if (word.size() >= minLength) result.push_back(word);
      word.clear();
    }
  }
  return result;
}

TEST(AnswerWords, SplitsLowerCasesAndKeepsLongEnoughWords) {
  AnswerWordSplitter splitter;
  struct Case {
    std::string text;
    size_t minLength;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"", 4, {}},
      {"Dinner on FRIDAY, at 1900h", 4, {"dinner", "friday", "1900h"}},
      {"a@b.c [AZaz09] @[`{/:", 1, {"a", "b", "c", "azaz09"}},
      {"Caf\xC3\xA9 au lait, STRASSE", 4, {"caf\xC3\xA9", "lait", "strasse"}},
      // The dotted capital I lowers to i and a combining dot, which splits.
      {"\xC4\xB0stanbul", 4, {"stanbul"}},
      {"\xD9\xA1\xD9\xA2\xD9\xA3\xD9\xA4 x", 4, {"\xD9\xA1\xD9\xA2\xD9\xA3\xD9\xA4"}},
      // Conjoining jamo: three code points, one character.
      {"\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8\xE1\x84\x80 ok", 2,
       {"\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8\xE1\x84\x80", "ok"}},
      {"\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8", 2, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(texts(splitter.split(c.text, c.minLength)), c.words) << c.text;

  // Every word's hash is that of its text, whichever way the text was split.
  const auto ascii = splitter.split("Planning notes", 4);
  const std::vector<AnswerWord> asciiWords(ascii.begin(), ascii.end());
  const std::string asciiTexts[] = {"planning", "notes"};
  const auto unicode = splitter.split("planning caf\xC3\xA9 NOTES", 4);
  ASSERT_EQ(unicode.size(), 3u);
  EXPECT_EQ(unicode[0].hash, asciiWords[0].hash);
  EXPECT_EQ(unicode[2].hash, asciiWords[1].hash);
  EXPECT_NE(unicode[0].hash, unicode[2].hash);
}

// The one-pass reading of ASCII text gives what the plain rule gives, with
// the hash a word has alone.
TEST(AnswerWords, ASCIITextSplitsAsThePlainRule) {
  AnswerWordSplitter splitter;
  const std::string alphabet = "aZ09 .,@[`{/:-_\t";
  std::mt19937 random(11);
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    const size_t length = random() % 40;
    for (size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    const size_t minLength = 1 + random() % 6;
    const auto& words = splitter.split(text, minLength);
    ASSERT_EQ(texts(words), plainWords(text, minLength)) << "[" << text << "] " << minLength;
    AnswerWordSplitter other;
    for (const auto& word : words) {
      // Alone, the word is its own one word with the same hash.
      const auto& alone = other.split(std::string(word.text) + " \xC3\xA9", 1);
      ASSERT_EQ(alone.size(), 2u);
      EXPECT_EQ(alone[0].hash, word.hash) << word.text;
    }
  }
}

TEST(AnswerWords, IndexTellsWhichSourcesHoldAWord) {
  AnswerWordSplitter splitter;
  // More than 64 sources, so that their bits take two blocks.
  AnswerWordIndex index(70);
  auto add = [&](size_t source, AnswerWordIndex::Part part, const std::string& text) {
    for (const auto& word : splitter.split(text, 4)) index.add(source, part, word);
  };
  add(0, AnswerWordIndex::subject, "Budget figures budget");
  add(3, AnswerWordIndex::snippet, "the BUDGET");
  add(69, AnswerWordIndex::subject, "budget caf\xC3\xA9");
  add(69, AnswerWordIndex::snippet, "planning");
  for (size_t source = 4; source < 60; ++source) {
    add(source, AnswerWordIndex::snippet, "filler" + std::to_string(source));
  }

  auto sources = [&](const std::string& word, AnswerWordIndex::Part part) {
    std::vector<size_t> found;
    const auto& words = splitter.split(word, 1);
    if (auto id = index.find(words.at(0))) index.forEachSource(*id, part, [&](size_t s) { found.push_back(s); });
    return found;
  };
  EXPECT_EQ(sources("budget", AnswerWordIndex::subject), (std::vector<size_t>{0, 69}));
  EXPECT_EQ(sources("Budget", AnswerWordIndex::snippet), (std::vector<size_t>{3}));
  EXPECT_EQ(sources("CAF\xC3\x89", AnswerWordIndex::subject), (std::vector<size_t>{69}));
  EXPECT_EQ(sources("filler42", AnswerWordIndex::snippet), (std::vector<size_t>{42}));
  EXPECT_EQ(sources("planning", AnswerWordIndex::subject), (std::vector<size_t>{}));
  EXPECT_EQ(sources("figure", AnswerWordIndex::subject), (std::vector<size_t>{}));
  EXPECT_EQ(index.size(), 4u + 56u);

  // Words of every length from 1 to 20 that differ in one byte anywhere are
  // told apart, even where their hashes were to meet.
  AnswerWordIndex lengths(1);
  std::vector<std::string> kept;
  for (size_t length = 1; length <= 20; ++length) {
    for (size_t at = 0; at < length; ++at) {
      std::string word(length, 'a');
      word[at] = 'b';
      kept.push_back(word);
    }
    kept.emplace_back(length, 'a');
  }
  for (const auto& word : kept) lengths.add(0, AnswerWordIndex::subject, AnswerWord{7, word});
  EXPECT_EQ(lengths.size(), kept.size());
  for (size_t id = 0; id < kept.size(); ++id) EXPECT_EQ(lengths.find(AnswerWord{7, kept[id]}), id) << kept[id];
  EXPECT_EQ(lengths.find(AnswerWord{7, "c"}), std::nullopt);
}

}  // namespace
}  // namespace quillmere

#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

// The words the assistant's answer parser compares a note with a source by:
// the lower-cased runs of letters and numbers (Unicode properties) of at
// least a minimum number of characters. Not shared between threads.

// A word with its hash (FNV-1a of its UTF-8 bytes).
struct AnswerWord {
  std::uint64_t hash = 0;
  std::string_view text;
};

// Splits texts into words, reusing its buffers from one text to the next.
class AnswerWordSplitter {
 public:
  // The words of text with at least minLength characters, in order, repeats
  // kept. They lie in the splitter and last until its next split.
  const std::vector<AnswerWord>& split(std::string_view text, size_t minLength);

 private:
  std::string bytes_;
  std::vector<AnswerWord> words_;
};

// The words of every source's subject and snippet, each kept once with the
// sources that hold it, so that a note's words are looked up once instead of
// being compared with every source in turn. Words are told apart by their
// text; the hash only finds them.
class AnswerWordIndex {
 public:
  enum Part { subject = 0, snippet = 1 };

  explicit AnswerWordIndex(size_t sourceCount);

  // Notes that source index (from 0, below the count given) holds word in part.
  void add(size_t source, Part part, const AnswerWord& word);
  // The word's id (below size()), or absent when no source holds it.
  std::optional<uint32_t> find(const AnswerWord& word) const;
  size_t size() const { return entries_.size(); }

  // Calls found(source) for each source, in order, whose part holds word id.
  template <class Found>
  void forEachSource(uint32_t id, Part part, Found found) const {
    const std::uint64_t* blocks = sources_[part].data() + size_t{id} * blocks_;
    for (size_t block = 0; block < blocks_; ++block) {
      for (std::uint64_t bits = blocks[block]; bits != 0; bits &= bits - 1) {
        found(block * 64 + static_cast<size_t>(std::countr_zero(bits)));
      }
    }
  }

 private:
  static constexpr uint32_t kEmpty = UINT32_MAX;

  struct Entry {
    std::uint64_t hash;
    size_t start;  // of the word's text in bytes_
    size_t length;
  };

  // The slot that holds word, or else the empty one where it would go.
  size_t slotOf(const AnswerWord& word) const;
  void grow();

  size_t blocks_;                // 64 sources to a block
  std::vector<uint32_t> slots_;  // ids by hash, open addressing; a power of two, under half full
  std::vector<Entry> entries_;   // by id
  std::string bytes_;
  std::vector<std::uint64_t> sources_[2];  // by part: for each id, its blocks of source bits
};

}  // namespace quillmere

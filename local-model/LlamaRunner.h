#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

struct llama_model;
struct llama_context;
struct llama_vocab;
struct ggml_threadpool;

namespace quillmere {

// One local language model loaded from a GGUF file with one inference
// context, answering one chat request at a time on the CPU. Share it through
// a std::shared_ptr; the context and then the model are freed when the last
// holder lets go. Any thread; generations on one runner run one after another.
class LlamaRunner {
 public:
  // Receives the cleaned reply so far after every token; returns false to
  // stop the generation early (not an error).
  using OnText = std::function<bool(const std::string& text)>;

  // Loads the model and makes a context of contextSize tokens that computes
  // on a pool of `threads` threads (0: threadCount() of this machine), kept
  // for the runner's life and asleep between generations. Throws
  // LocalModelError loadFailed (nothing is left allocated) or contextFailed.
  // Blocks for as long as loading takes.
  LlamaRunner(std::filesystem::path path, std::uint32_t contextSize, int threads = 0);
  ~LlamaRunner();
  LlamaRunner(const LlamaRunner&) = delete;
  LlamaRunner& operator=(const LlamaRunner&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Answers the user text under the system instructions, calling onText on
  // this thread as the reply grows, and returns when the reply ends, maxTokens
  // tokens were sampled or onText said stop. maxTokens must lie between 0 and
  // the context size minus 8. Throws LocalModelError templateFailed or
  // decodeFailed; text already handed to onText stands. Waits while another
  // generation runs on this runner.
  void generate(std::string_view system, std::string_view user, int maxTokens, const OnText& onText);

  // The number of threads a generation uses on a machine with this many
  // processor cores: two cores stay free from five on, never more than 8.
  static int threadCount(unsigned cores);

 private:
  std::string formattedPrompt(std::string_view system, std::string_view user) const;

  std::filesystem::path path_;
  llama_model* model_ = nullptr;
  llama_context* context_ = nullptr;
  ggml_threadpool* threads_ = nullptr;
  const llama_vocab* vocab_ = nullptr;
  std::mutex lock_;  // held for the whole of each generation; guards context_
};

}  // namespace quillmere

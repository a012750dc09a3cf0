// Prefill and generation speed of a tiny scripted model through LlamaRunner,
// beside a bare llama.cpp decode loop over the same model, prompt and
// settings in the same run. Each figure is the best of five alternating runs.
//
// Usage: bench_LocalModelRunner
#include <llama.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "local-model/ChatFormat.h"
#include "local-model/LlamaRunner.h"
#include "local-model/testing/TinyModel.h"
#include "tests/support/TempDir.h"

using namespace quillmere;
using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr int kContext = 4096;
constexpr int kReplyTokens = 256;
constexpr int kRuns = 5;

struct Speed {
  double prefill = 0;     // prompt tokens per second
  double generation = 0;  // reply tokens per second
};

double seconds(SteadyClock::duration duration) { return std::chrono::duration<double>(duration).count(); }

const std::string kSystem = "You summarise mail.";
const std::string kUser(3000, 'q');  // one byte token each

// The runner: prefill is timed by a generation of no tokens, generation from
// the first text to the last.
Speed throughRunner(LlamaRunner& runner, int promptTokens) {
  Speed speed;
  auto start = SteadyClock::now();
  runner.generate(kSystem, kUser, 0, [](const std::string&) { return true; });
  speed.prefill = promptTokens / seconds(SteadyClock::now() - start);

  SteadyClock::time_point first;
  SteadyClock::time_point last;
  int texts = 0;
  runner.generate(kSystem, kUser, kReplyTokens, [&](const std::string&) {
    (texts++ == 0 ? first : last) = SteadyClock::now();
    return true;
  });
  speed.generation = (texts - 1) / seconds(last - first);
  return speed;
}

// The same work written straight against the library.
Speed bareLoop(llama_model* model, llama_context* context, std::vector<llama_token> tokens) {
  const llama_vocab* vocab = llama_model_get_vocab(model);
  Speed speed;
  auto start = SteadyClock::now();
  llama_memory_clear(llama_get_memory(context), true);
  for (size_t at = 0; at < tokens.size(); at += 512) {
    const int chunk = static_cast<int>(std::min<size_t>(512, tokens.size() - at));
    if (llama_decode(context, llama_batch_get_one(tokens.data() + at, chunk)) != 0) std::abort();
  }
  speed.prefill = tokens.size() / seconds(SteadyClock::now() - start);

  llama_memory_clear(llama_get_memory(context), true);
  for (size_t at = 0; at < tokens.size(); at += 512) {
    const int chunk = static_cast<int>(std::min<size_t>(512, tokens.size() - at));
    if (llama_decode(context, llama_batch_get_one(tokens.data() + at, chunk)) != 0) std::abort();
  }
  llama_sampler* sampler = llama_sampler_chain_init(llama_sampler_chain_default_params());
  llama_sampler_chain_add(sampler, llama_sampler_init_top_p(0.9f, 1));
  llama_sampler_chain_add(sampler, llama_sampler_init_temp(0.6f));
  llama_sampler_chain_add(sampler, llama_sampler_init_dist(std::random_device{}()));
  std::string reply;
  char piece[256];
  SteadyClock::time_point first;
  for (int i = 0; i < kReplyTokens; ++i) {
    llama_token token = llama_sampler_sample(sampler, context, -1);
    if (llama_vocab_is_eog(vocab, token)) break;
    const int length = llama_token_to_piece(vocab, token, piece, sizeof piece, 0, false);
    if (length > 0) reply.append(piece, length);
    if (i == 0) first = SteadyClock::now();
    if (llama_decode(context, llama_batch_get_one(&token, 1)) != 0) std::abort();
  }
  // Match the runner's span: from the first token's text to the last one's,
  // which leaves out the last decode.
  speed.generation = (kReplyTokens - 1) / seconds(SteadyClock::now() - first);
  llama_sampler_free(sampler);
  return speed;
}

}  // namespace

int main() {
  testing::TempDir dir("quillmere-bench-llama");
  testing::TinyModel tiny;
  tiny.scripts = {{.after = "\n", .reply = {"The", " meeting", " moved", " to", " Friday", "."}}};
  tiny.loop = true;
  tiny.embeddingLength = 512;
  tiny.layers = 2;
  const auto file = dir / "tiny.gguf";
  tiny.write(file);

  LlamaRunner runner(file, kContext);
  // The bare loop gets its own copy of the model with the runner's settings.
  llama_model_params modelParams = llama_model_default_params();
  modelParams.n_gpu_layers = 0;
  llama_model* model = llama_model_load_from_file(file.c_str(), modelParams);
  llama_context_params contextParams = llama_context_default_params();
  const int threads = LlamaRunner::threadCount(std::thread::hardware_concurrency());
  contextParams.n_ctx = kContext;
  contextParams.n_batch = 512;
  contextParams.n_threads = threads;
  contextParams.n_threads_batch = threads;
  llama_context* context = llama_init_from_model(model, contextParams);
  if (!model || !context) return 1;

  // The library formats this model's template as ChatML, which is exactly
  // the fallback text.
  const std::string prompt = *ChatFormat::fallbackPrompt("<|im_start|>", kSystem, kUser);
  std::vector<llama_token> tokens(prompt.size() + 16);
  const int count = llama_tokenize(llama_model_get_vocab(model), prompt.data(), static_cast<int>(prompt.size()),
                                   tokens.data(), static_cast<int>(tokens.size()), true, true);
  if (count <= 0) return 1;
  tokens.resize(count);

  Speed bestRunner;
  Speed bestBare;
  for (int run = 0; run < kRuns; ++run) {
    Speed r = throughRunner(runner, count);
    Speed b = bareLoop(model, context, tokens);
    bestRunner = {std::max(bestRunner.prefill, r.prefill), std::max(bestRunner.generation, r.generation)};
    bestBare = {std::max(bestBare.prefill, b.prefill), std::max(bestBare.generation, b.generation)};
  }
  std::printf("tiny model: %d prompt tokens, %d reply tokens, %d threads\n", count, kReplyTokens, threads);
  std::printf("%-12s %14s %14s\n", "", "LlamaRunner", "bare loop");
  std::printf("%-12s %10.0f t/s %10.0f t/s   %5.1f %%\n", "prefill", bestRunner.prefill, bestBare.prefill,
              100 * bestRunner.prefill / bestBare.prefill);
  std::printf("%-12s %10.0f t/s %10.0f t/s   %5.1f %%\n", "generation", bestRunner.generation, bestBare.generation,
              100 * bestRunner.generation / bestBare.generation);
  llama_free(context);
  llama_model_free(model);
  return 0;
}

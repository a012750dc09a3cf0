// Prefill and generation speed of a tiny scripted model through LlamaRunner,
// beside a bare llama.cpp decode loop over the same model, prompt and
// settings in the same run, alternating. The bare loop sets its threads up
// as the library's own tools do: one pool of the thread count at normal
// priority, attached to the context. Prefill is the best run; generation
// the median token over all runs.
//
// Usage: bench_LocalModelRunner [threads [runs]]
//   threads: default the runner's rule for this machine; on a shared machine
//   fewer threads keep the figures steady, since a tiny model's token is
//   mostly the threads' barrier. runs: default 10.
#include <ggml-cpu.h>
#include <llama.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

struct Speed {
  double prefill = 0;                         // prompt tokens per second
  std::vector<double> tokenSeconds;           // one entry per reply token after the first
};

double seconds(SteadyClock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// Records the time between successive reply texts: sample, text, cleaning and
// the decode of the token before.
struct TokenClock {
  std::vector<double>& out;
  SteadyClock::time_point last{};
  void tick() {
    const auto now = SteadyClock::now();
    if (last != SteadyClock::time_point{}) out.push_back(seconds(now - last));
    last = now;
  }
};

const std::string kSystem = "You summarise mail.";
const std::string kUser(3000, 'q');  // one byte token each

// The runner: prefill is timed by a generation of no tokens.
Speed throughRunner(LlamaRunner& runner, int promptTokens) {
  Speed speed;
  auto start = SteadyClock::now();
  runner.generate(kSystem, kUser, 0, [](const std::string&) { return true; });
  speed.prefill = promptTokens / seconds(SteadyClock::now() - start);

  TokenClock clock{speed.tokenSeconds};
  runner.generate(kSystem, kUser, kReplyTokens, [&](const std::string&) {
    clock.tick();
    return true;
  });
  return speed;
}

void prefill(llama_context* context, std::vector<llama_token>& tokens) {
  llama_memory_clear(llama_get_memory(context), true);
  for (size_t at = 0; at < tokens.size(); at += 512) {
    const int chunk = static_cast<int>(std::min<size_t>(512, tokens.size() - at));
    if (llama_decode(context, llama_batch_get_one(tokens.data() + at, chunk)) != 0) std::abort();
  }
}

// The same work written straight against the library, timed at the same
// points.
Speed bareLoop(llama_model* model, llama_context* context, ggml_threadpool* pool, std::vector<llama_token> tokens) {
  const llama_vocab* vocab = llama_model_get_vocab(model);
  Speed speed;
  auto start = SteadyClock::now();
  prefill(context, tokens);
  speed.prefill = tokens.size() / seconds(SteadyClock::now() - start);

  prefill(context, tokens);
  llama_sampler* sampler = llama_sampler_chain_init(llama_sampler_chain_default_params());
  llama_sampler_chain_add(sampler, llama_sampler_init_top_p(0.9f, 1));
  llama_sampler_chain_add(sampler, llama_sampler_init_temp(0.6f));
  llama_sampler_chain_add(sampler, llama_sampler_init_dist(std::random_device{}()));
  std::string reply;
  char piece[256];
  TokenClock clock{speed.tokenSeconds};
  for (int i = 0; i < kReplyTokens; ++i) {
    llama_token token = llama_sampler_sample(sampler, context, -1);
    if (llama_vocab_is_eog(vocab, token)) break;
    const int length = llama_token_to_piece(vocab, token, piece, sizeof piece, 0, false);
    if (length > 0) reply.append(piece, length);
    clock.tick();
    if (llama_decode(context, llama_batch_get_one(&token, 1)) != 0) std::abort();
  }
  llama_sampler_free(sampler);
  // Its threads would otherwise spin a while into the runner's turn.
  ggml_threadpool_pause(pool);
  return speed;
}

// Tokens per second of the median token: a token that lost its core to
// another process moves the mean a lot and the median hardly at all.
double medianSpeed(std::vector<double> tokenSeconds) {
  if (tokenSeconds.empty()) return 0;
  auto middle = tokenSeconds.begin() + tokenSeconds.size() / 2;
  std::nth_element(tokenSeconds.begin(), middle, tokenSeconds.end());
  return 1 / *middle;
}

}  // namespace

int main(int argc, char** argv) {
  testing::TempDir dir("quillmere-bench-llama");
  testing::TinyModel tiny;
  tiny.scripts = {{.after = "\n", .reply = {"The", " meeting", " moved", " to", " Friday", "."}}};
  tiny.loop = true;
  tiny.embeddingLength = 512;
  tiny.layers = 2;
  const auto file = dir / "tiny.gguf";
  tiny.write(file);

  const int threads = argc > 1 ? std::atoi(argv[1]) : LlamaRunner::threadCount(std::thread::hardware_concurrency());
  const int runs = argc > 2 ? std::atoi(argv[2]) : 10;
  if (threads <= 0 || runs <= 0) {
    std::fprintf(stderr, "usage: bench_LocalModelRunner [threads [runs]]\n");
    return 2;
  }
  // The bare loop gets its own copy of the model with the runner's settings.
  llama_model_params modelParams = llama_model_default_params();
  modelParams.n_gpu_layers = 0;
  llama_model* model = llama_model_load_from_file(file.c_str(), modelParams);
  if (!model) return 1;

  // The library formats this model's template as ChatML, which is exactly
  // the fallback text.
  const std::string prompt = *ChatFormat::fallbackPrompt("<|im_start|>", kSystem, kUser);
  std::vector<llama_token> tokens(prompt.size() + 16);
  const int count = llama_tokenize(llama_model_get_vocab(model), prompt.data(), static_cast<int>(prompt.size()),
                                   tokens.data(), static_cast<int>(tokens.size()), true, true);
  if (count <= 0) return 1;
  tokens.resize(count);

  // Each run makes both sides' thread pools anew: where the scheduler puts a
  // pool's threads holds for the pool's life, and a pool that shares a CPU
  // with another program is slower for as long as it lives, so one pair of
  // pools would compare two placements rather than two loops.
  Speed bestRunner;
  Speed bestBare;
  for (int run = 0; run < runs; ++run) {
    LlamaRunner runner(file, kContext, threads);
    llama_context_params contextParams = llama_context_default_params();
    contextParams.n_ctx = kContext;
    contextParams.n_batch = 512;
    contextParams.n_threads = threads;
    contextParams.n_threads_batch = threads;
    llama_context* context = llama_init_from_model(model, contextParams);
    // Made paused, as the runner's is: each side's first decode wakes it.
    ggml_threadpool_params poolParams = ggml_threadpool_params_default(threads);
    poolParams.paused = true;
    ggml_threadpool* pool = ggml_threadpool_new(&poolParams);
    if (!context || !pool) return 1;
    llama_attach_threadpool(context, pool, nullptr);
    auto keep = [](Speed& best, const Speed& speed) {
      best.prefill = std::max(best.prefill, speed.prefill);
      best.tokenSeconds.insert(best.tokenSeconds.end(), speed.tokenSeconds.begin(), speed.tokenSeconds.end());
    };
    // Which side goes first alternates, so neither always meets the other's
    // threads still winding down.
    auto runnerSide = [&] { keep(bestRunner, throughRunner(runner, count)); };
    auto bareSide = [&] { keep(bestBare, bareLoop(model, context, pool, tokens)); };
    if (run % 2) {
      bareSide();
      runnerSide();
    } else {
      runnerSide();
      bareSide();
    }
    llama_free(context);
    ggml_threadpool_free(pool);
  }
  const double runnerGeneration = medianSpeed(bestRunner.tokenSeconds);
  const double bareGeneration = medianSpeed(bestBare.tokenSeconds);
  std::printf("tiny model: %d prompt tokens, %d reply tokens, %d threads, %d runs\n", count, kReplyTokens, threads,
              runs);
  std::printf("%-12s %14s %14s\n", "", "LlamaRunner", "bare loop");
  std::printf("%-12s %10.0f t/s %10.0f t/s   %5.1f %%\n", "prefill", bestRunner.prefill, bestBare.prefill,
              100 * bestRunner.prefill / bestBare.prefill);
  std::printf("%-12s %10.0f t/s %10.0f t/s   %5.1f %%   (median token)\n", "generation", runnerGeneration,
              bareGeneration, 100 * runnerGeneration / bareGeneration);
  llama_model_free(model);
  return 0;
}

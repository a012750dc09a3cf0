/*
 * Turns a system and a user text into a streamed reply through llama.cpp. The constructor acquires
 * model, context and thread pool; generate() then builds the prompt, tokenises it, feeds it in
 * batches and samples one token at a time. Every decode of a generation builds on the context's
 * memory, which is cleared before the next prompt goes in. Failures leave as a LocalModelError
 * whose kind names the stage.
 */
#include "local-model/LlamaRunner.h"

#include <ggml-cpu.h>
#include <llama.h>

#include <algorithm>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "base/Unicode.h"
#include "local-model/ChatFormat.h"
#include "local-model/LocalModelError.h"
#include "platform/Log.h"

namespace quillmere {
namespace {

constexpr int kBatchSize = 512;

const Log& modelLog() {
  static const Log log(kApplicationID, "local-model");
  return log;
}

// The library reports every tensor it loads; only its errors are worth a line.
void forwardLibraryLog(ggml_log_level level, const char* text, void*) {
  if (level == GGML_LOG_LEVEL_ERROR) modelLog().error("%s", text);
}

// The log callback and the backend belong to the whole process, so this runs once however many
// runners are made; a second thread waits here until the first is done.
void initialiseBackendOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    llama_log_set(forwardLibraryLog, nullptr);
    llama_backend_init();
  });
}

struct SamplerDeleter {
  void operator()(llama_sampler* sampler) const { llama_sampler_free(sampler); }
};

void decode(llama_context* context, llama_token* tokens, int count) {
  // The batch carries no positions, so the library continues after what the context already holds.
  // It computes logits for the last token only, the one sampling reads.
  if (llama_decode(context, llama_batch_get_one(tokens, count)) != 0) {
    throw LocalModelError(LocalModelError::Kind::decodeFailed);
  }
}

}  // namespace

int LlamaRunner::threadCount(unsigned cores) {
  // An unknown core count arrives as 0 and gives 2 threads; 6 cores give 4, and 64 give 62, which
  // the cap below cuts to 8.
  const int threads = cores >= 5 ? static_cast<int>(cores) - 2 : 2;
  return std::min(threads, 8);
}

LlamaRunner::LlamaRunner(std::filesystem::path path, std::uint32_t contextSize, int threads) : path_(std::move(path)) {
  initialiseBackendOnce();
  llama_model_params modelParams = llama_model_default_params();
  modelParams.n_gpu_layers = 0;
  model_ = llama_model_load_from_file(path_.c_str(), modelParams);
  if (!model_) throw LocalModelError(LocalModelError::Kind::loadFailed);

  llama_context_params contextParams = llama_context_default_params();
  if (threads <= 0) threads = threadCount(std::thread::hardware_concurrency());
  contextParams.n_ctx = contextSize;
  contextParams.n_batch = kBatchSize;
  contextParams.n_threads = threads;
  contextParams.n_threads_batch = threads;
  context_ = llama_init_from_model(model_, contextParams);
  // Without a pool of its own the library starts and joins its threads at
  // every decode, a large share of a small model's token. The library's own
  // tools attach a pool made with these defaults (normal priority, polling).
  ggml_threadpool_params poolParams = ggml_threadpool_params_default(threads);
  poolParams.paused = true;
  if (context_) threads_ = ggml_threadpool_new(&poolParams);
  // threads_ is also null when the context failed, so one check covers both. The destructor
  // doesn't run after a throwing constructor, hence the frees by hand.
  if (!threads_) {
    llama_free(context_);
    llama_model_free(model_);
    throw LocalModelError(LocalModelError::Kind::contextFailed);
  }
  llama_attach_threadpool(context_, threads_, nullptr);
  vocab_ = llama_model_get_vocab(model_);
}

LlamaRunner::~LlamaRunner() {
  llama_free(context_);
  ggml_threadpool_free(threads_);
  llama_model_free(model_);
}

std::string LlamaRunner::formattedPrompt(std::string_view system, std::string_view user) const {
  const char* templateText = llama_model_chat_template(model_, nullptr);
  const std::string_view templateView = templateText ? templateText : "";
  const std::string systemText(system);
  const std::string userText(user);
  const llama_chat_message messages[2] = {{"system", systemText.c_str()}, {"user", userText.c_str()}};

  // A first guess: 9 and 2 bytes of text give 2 * 11 + 1024 = 1046. The call returns the length it
  // needs, so a longer prompt is formatted again into a buffer that fits.
  std::vector<char> buffer(2 * (system.size() + user.size()) + 1024, 0);
  int32_t length = llama_chat_apply_template(templateText, messages, 2, true, buffer.data(),
                                             static_cast<int32_t>(buffer.size()));
  if (length > static_cast<int32_t>(buffer.size())) {
    buffer.assign(static_cast<size_t>(length) + 1, 0);
    length = llama_chat_apply_template(templateText, messages, 2, true, buffer.data(),
                                       static_cast<int32_t>(buffer.size()));
  }
  std::string prompt;
  // A negative length means the library doesn't know the template; the fallback gets its chance
  // before this fails.
  if (length > 0) {
    prompt = Unicode::repaired(std::string_view(buffer.data(), std::min<size_t>(length, buffer.size())));
  } else if (auto fallback = ChatFormat::fallbackPrompt(templateView, system, user)) {
    prompt = std::move(*fallback);
  } else {
    throw LocalModelError(LocalModelError::Kind::templateFailed);
  }
  ChatFormat::applyThinkingSwitch(templateView, prompt);
  return prompt;
}

void LlamaRunner::generate(std::string_view system, std::string_view user, int maxTokens, const OnText& onText) {
  std::lock_guard guard(lock_);
  // The next decode wakes the pool; between generations its threads sleep
  // rather than spin waiting for the next graph.
  struct PauseAtEnd {
    // Declared after the lock guard and so destroyed before it: the pool is paused, also after a
    // throw, before another generation can enter.
    ggml_threadpool* pool;
    ~PauseAtEnd() { ggml_threadpool_pause(pool); }
  } pauseAtEnd{threads_};
  const std::string prompt = formattedPrompt(system, user);

  const int32_t promptLength = static_cast<int32_t>(std::min<size_t>(prompt.size(), INT32_MAX));
  // Without room for output the call returns the count negated, so -40 means 40 tokens. The last
  // argument lets the template's markers become control tokens rather than plain text.
  const int32_t needed = llama_tokenize(vocab_, prompt.data(), promptLength, nullptr, 0, true, true);
  if (needed >= 0) throw LocalModelError(LocalModelError::Kind::templateFailed);
  std::vector<llama_token> tokens(static_cast<size_t>(-needed));
  const int32_t count = llama_tokenize(vocab_, prompt.data(), promptLength, tokens.data(),
                                       static_cast<int32_t>(tokens.size()), true, true);
  if (count <= 0) throw LocalModelError(LocalModelError::Kind::templateFailed);
  tokens.resize(static_cast<size_t>(count));

  // The end of the prompt holds the request and the assistant's opening, so a
  // prompt too long for the context loses its beginning.
  const size_t kept = ChatFormat::promptTokensKept(tokens.size(), llama_n_ctx(context_),
                                                   static_cast<size_t>(std::max(maxTokens, 0)));
  tokens.erase(tokens.begin(), tokens.end() - static_cast<std::ptrdiff_t>(kept));

  llama_memory_clear(llama_get_memory(context_), true);
  // One decode takes at most n_batch tokens, so 600 go in as 512 and 88.
  for (size_t start = 0; start < tokens.size(); start += kBatchSize) {
    const int chunk = static_cast<int>(std::min<size_t>(kBatchSize, tokens.size() - start));
    decode(context_, tokens.data() + start, chunk);
  }

  // The chain owns its members and applies them in order: top-p drops the unlikely tail,
  // temperature sharpens the rest, and dist comes last because it draws the token.
  std::unique_ptr<llama_sampler, SamplerDeleter> sampler(llama_sampler_chain_init(llama_sampler_chain_default_params()));
  llama_sampler_chain_add(sampler.get(), llama_sampler_init_top_p(0.9f, 1));
  llama_sampler_chain_add(sampler.get(), llama_sampler_init_temp(0.6f));
  llama_sampler_chain_add(sampler.get(), llama_sampler_init_dist(std::random_device{}()));

  std::string reply;
  char piece[256];
  for (int sampled = 0; sampled < maxTokens; ++sampled) {
    llama_token token = llama_sampler_sample(sampler.get(), context_, -1);
    if (llama_vocab_is_eog(vocab_, token)) break;
    const int32_t length = llama_token_to_piece(vocab_, token, piece, sizeof piece, 0, false);
    // reply keeps the raw bytes and only a copy is repaired, so a character split over two tokens
    // becomes whole when its second half arrives.
    if (length > 0) reply.append(piece, static_cast<size_t>(std::min<int32_t>(length, sizeof piece)));
    if (!onText(ChatFormat::cleanReply(Unicode::repaired(reply)))) break;
    decode(context_, &token, 1);
  }
}

}  // namespace quillmere

/*
 * Writes a small llama-style GGUF model whose next token depends on the current token alone, so
 * its replies can be scripted exactly. The scripts are first turned into a vocabulary and a table
 * of successors, then the table is encoded in the weights, and finally tensors and metadata are
 * saved together. The vocabulary must be complete before the first tensor is made, since its size
 * sets their shapes and token ids pick their rows.
 */
#include "local-model/testing/TinyModel.h"

#include <ggml.h>
#include <gguf.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>

namespace quillmere::testing {
namespace {

// Token types of the GGUF vocabulary (llama_token_type).
enum TokenType : int32_t { normal = 1, unknown = 2, control = 3, byte = 6 };

// Three parallel lists indexed by token id, with a map back from text to id. add() alone appends
// to them, which keeps their lengths equal.
struct Vocabulary {
  std::vector<std::string> texts;
  std::vector<float> scores;
  std::vector<int32_t> types;
  std::map<std::string, int> ids;

  // A text already present keeps its id and its first type, so a script that uses "<|im_end|>"
  // gets the control token and not a second, normal one.
  int add(const std::string& text, TokenType type) {
    auto found = ids.find(text);
    if (found != ids.end()) return found->second;
    const int id = static_cast<int>(texts.size());
    texts.push_back(text);
    // Scores fall as ids rise, so no two normal pieces tie and the tokenizer prefers the one added
    // earlier.
    scores.push_back(type == normal ? -static_cast<float>(id) : 0.0f);
    types.push_back(type);
    ids.emplace(text, id);
    return id;
  }
  // The token of a piece: its byte token for one high byte, else its own.
  int piece(const std::string& text) {
    // The cast matters where char is signed, as a high byte would be negative there. Byte 0xE2
    // becomes "<0xE2>", and at() throws unless the byte tokens were added first.
    if (text.size() == 1 && static_cast<unsigned char>(text[0]) >= 0x80) {
      char name[8];
      std::snprintf(name, sizeof name, "<0x%02X>", static_cast<unsigned char>(text[0]));
      return ids.at(name);
    }
    return add(text, normal);
  }
};

struct ContextDeleter {
  void operator()(ggml_context* context) const { ggml_free(context); }
};
struct GGUFDeleter {
  void operator()(gguf_context* context) const { gguf_free(context); }
};

}  // namespace

void TinyModel::write(const std::filesystem::path& file) const {
  Vocabulary vocab;
  // Must come first: the metadata below names 0 as the unknown token.
  vocab.add("<unk>", unknown);
  const int bos = vocab.add("<s>", control);
  const int eos = vocab.add("</s>", control);
  for (int value = 0; value < 256; ++value) {
    char name[8];
    std::snprintf(name, sizeof name, "<0x%02X>", value);
    vocab.add(name, byte);
  }
  vocab.add("<|im_start|>", control);
  vocab.add("<|im_end|>", control);
  vocab.add("\n", normal);
  vocab.add("\n\n", normal);

  // next[t]: the token that must follow t; the end token unless scripted.
  std::map<int, int> next;
  // A script after "A" with the reply "B", "C" gives A→B, B→C, and then C→end, or C→B when
  // looping. An empty reply leads straight from "A" to the end token.
  for (const Script& script : scripts) {
    int previous = vocab.piece(script.after);
    int first = -1;
    for (const std::string& text : script.reply) {
      const int id = vocab.piece(text);
      // A token can have only one successor, so a piece that already has one is refused, even if
      // another script set it.
      if (next.contains(id)) throw std::invalid_argument("TinyModel: a piece may appear only once: " + text);
      next[previous] = id;
      if (first < 0) first = id;
      previous = id;
    }
    next[previous] = loop && first >= 0 ? first : eos;
  }

  const int vocabSize = static_cast<int>(vocab.texts.size());
  // Rounded up to a multiple of 64: 270 tokens give 333 / 64 = 5, so 320. That makes 5 heads of
  // 64, the rope dimension written below.
  const int width = embeddingLength > 0 ? embeddingLength : (vocabSize + 63) / 64 * 64;
  if (width < vocabSize) throw std::invalid_argument("TinyModel: the hidden state must hold the vocabulary");
  const int heads = width / 64;
  const int feedForward = 64;

  // Each token's embedding is its own axis. With every attention and
  // feed-forward weight zero, the hidden state stays that axis, and the output
  // matrix maps it to a large logit for the scripted successor alone.
  const size_t floats = 2 * size_t(width) * vocabSize + size_t(layers) * (4 * size_t(width) * width +
                        3 * size_t(width) * feedForward + 2 * width) + width;
  // The context can't grow, so a new tensor must also be counted in floats. The extra room covers
  // tensor headers and alignment; the final false makes ggml allocate the data here too.
  ggml_init_params params{floats * sizeof(float) + 64 * 1024 + size_t(layers + 3) * 16 * ggml_tensor_overhead(),
                          nullptr, false};
  std::unique_ptr<ggml_context, ContextDeleter> context(ggml_init(params));
  std::unique_ptr<gguf_context, GGUFDeleter> gguf(gguf_init_empty());
  if (!context || !gguf) throw std::runtime_error("TinyModel: out of memory");

  // An outer size of 0 makes a one-dimensional tensor. The returned pointer stays valid as long as
  // the context, and values written through it after gguf_add_tensor still reach the file, because
  // the data is read only on saving.
  auto tensor = [&](const std::string& name, int64_t inner, int64_t outer, float fill) {
    ggml_tensor* t = outer > 0 ? ggml_new_tensor_2d(context.get(), GGML_TYPE_F32, inner, outer)
                               : ggml_new_tensor_1d(context.get(), GGML_TYPE_F32, inner);
    ggml_set_name(t, name.c_str());
    float* data = static_cast<float*>(t->data);
    std::fill(data, data + ggml_nelements(t), fill);
    gguf_add_tensor(gguf.get(), t);
    return data;
  };

  float* embedding = tensor("token_embd.weight", width, vocabSize, 0.0f);
  for (int id = 0; id < vocabSize; ++id) embedding[size_t(id) * width + id] = 1.0f;
  tensor("output_norm.weight", width, 0, 1.0f);
  float* output = tensor("output.weight", width, vocabSize, 0.0f);
  for (int id = 0; id < vocabSize; ++id) {
    auto found = next.find(id);
    const int successor = found == next.end() ? eos : found->second;
    // The row is the successor and the column the current token. A logit is its row's product with
    // the hidden state, so only the successor's row meets the active axis. At width 320 the norm
    // scales that axis to about 17.9, giving a logit near 179 against 0 elsewhere.
    output[size_t(successor) * width + id] = 10.0f;
  }
  for (int layer = 0; layer < layers; ++layer) {
    const std::string block = "blk." + std::to_string(layer) + ".";
    tensor(block + "attn_norm.weight", width, 0, 1.0f);
    tensor(block + "attn_q.weight", width, width, 0.0f);
    tensor(block + "attn_k.weight", width, width, 0.0f);
    tensor(block + "attn_v.weight", width, width, 0.0f);
    tensor(block + "attn_output.weight", width, width, 0.0f);
    tensor(block + "ffn_norm.weight", width, 0, 1.0f);
    tensor(block + "ffn_gate.weight", width, feedForward, 0.0f);
    tensor(block + "ffn_up.weight", width, feedForward, 0.0f);
    // The sizes are swapped because this matrix leads back from 64 to the full width.
    tensor(block + "ffn_down.weight", feedForward, width, 0.0f);
  }

  gguf_context* g = gguf.get();
  gguf_set_val_str(g, "general.architecture", "llama");
  gguf_set_val_str(g, "general.name", "tiny scripted model");
  gguf_set_val_u32(g, "llama.context_length", 4096);
  gguf_set_val_u32(g, "llama.embedding_length", static_cast<uint32_t>(width));
  gguf_set_val_u32(g, "llama.block_count", static_cast<uint32_t>(layers));
  gguf_set_val_u32(g, "llama.feed_forward_length", feedForward);
  gguf_set_val_u32(g, "llama.attention.head_count", static_cast<uint32_t>(heads));
  gguf_set_val_u32(g, "llama.attention.head_count_kv", static_cast<uint32_t>(heads));
  gguf_set_val_u32(g, "llama.rope.dimension_count", 64);
  gguf_set_val_f32(g, "llama.attention.layer_norm_rms_epsilon", 1e-5f);
  gguf_set_val_str(g, "tokenizer.ggml.model", "llama");
  std::vector<const char*> texts;
  // These pointers borrow from vocab.texts, which must not change until the array is stored.
  for (const auto& text : vocab.texts) texts.push_back(text.c_str());
  gguf_set_arr_str(g, "tokenizer.ggml.tokens", texts.data(), texts.size());
  gguf_set_arr_data(g, "tokenizer.ggml.scores", GGUF_TYPE_FLOAT32, vocab.scores.data(), vocab.scores.size());
  gguf_set_arr_data(g, "tokenizer.ggml.token_type", GGUF_TYPE_INT32, vocab.types.data(), vocab.types.size());
  gguf_set_val_u32(g, "tokenizer.ggml.bos_token_id", static_cast<uint32_t>(bos));
  gguf_set_val_u32(g, "tokenizer.ggml.eos_token_id", static_cast<uint32_t>(eos));
  gguf_set_val_u32(g, "tokenizer.ggml.unknown_token_id", 0);
  gguf_set_val_bool(g, "tokenizer.ggml.add_bos_token", true);
  if (chatTemplate) gguf_set_val_str(g, "tokenizer.chat_template", chatTemplate->c_str());

  // The false asks for the tensor data as well as the metadata, so context must still be alive
  // here.
  if (!gguf_write_to_file(g, file.c_str(), false)) {
    throw std::runtime_error("TinyModel: cannot write " + file.string());
  }
}

}  // namespace quillmere::testing

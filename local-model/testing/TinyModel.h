#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillmere::testing {

// Writes a tiny GGUF model of the llama architecture whose replies are
// scripted: every token decides the next one outright, so whatever the
// sampler's randomness, a prompt ending in a script's trigger is answered
// with that script's pieces, one token each, and then the end token.
// The vocabulary is a SentencePiece one with byte tokens, the ChatML markers
// "<|im_start|>" and "<|im_end|>" (an end of turn), "\n" and "\n\n", plus
// every piece of the scripts. A piece of one byte at 0x80 or above is that
// byte token, so a character can arrive over several tokens.
struct TinyModel {
  struct Script {
    std::string after = "\n";       // the prompt token that starts the reply
    std::vector<std::string> reply;  // distinct pieces; empty: the end comes first
  };

  // The model's chat template text; absent: the model has none.
  std::optional<std::string> chatTemplate = "{% for message in messages %}<|im_start|>...{% endfor %}";
  std::vector<Script> scripts;
  // The last piece of each reply leads back to its first, for replies that go
  // on until the token budget ends them.
  bool loop = false;
  // Width of the hidden state; 0 picks the smallest multiple of 64 that holds
  // the vocabulary. Wider models cost more per token.
  int embeddingLength = 0;
  int layers = 1;

  // Throws std::runtime_error when the file cannot be written.
  void write(const std::filesystem::path& file) const;
};

}  // namespace quillmere::testing

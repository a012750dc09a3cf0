/*
 * Builds the model catalog from settings and checks files against it. Source::fromSettings() reads
 * host, publisher and pinned digests, and catalog() joins them with a fixed table into specs.
 * isUsableModelFile() is the cheap test by size and first bytes, while sha256OfFile() reads the
 * whole file and gives the digest that can be compared with a spec's.
 */
#include "local-model/LocalModelSpec.h"

#include <openssl/evp.h>

#include <array>
#include <cctype>
#include <fstream>
#include <memory>

#include "base/Hex.h"
#include "platform/Settings.h"

namespace quillmere {

std::string LocalModelSpec::filename() const {
  const auto slash = url.rfind('/');
  return slash == std::string::npos ? url : url.substr(slash + 1);
}

namespace LocalModels {

Source Source::fromSettings(const Settings& settings) {
  Source source;
  if (auto host = settings.string("localModelHost"); host && host->starts_with("https://")) {
    source.host = *host;
    while (source.host.ends_with('/')) source.host.pop_back();
  }
  if (auto publisher = settings.string("localModelPublisher"); publisher && !publisher->empty()) {
    source.publisher = *publisher;
  }
  const auto pinned = settings.value("localModelSHA256");
  if (pinned.is_object()) {
    for (const auto& [id, digest] : pinned.items()) {
      if (!digest.is_string()) continue;
      std::string hex = digest.get<std::string>();
      // Digests are compared as exact text and sha256OfFile() writes lower case, so "ABCDEF" is
      // kept as "abcdef". The cast matters because tolower() is undefined for negative char
      // values.
      for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      source.pinnedSHA256.emplace_back(id, std::move(hex));
    }
  }
  return source;
}

std::vector<LocalModelSpec> catalog(const Source& source) {
  struct Entry {
    const char* id;
    const char* name;
    const char* summary;
    const char* filename;
    const char* repository;
    std::int64_t bytes;
  };
  static constexpr Entry entries[] = {
      {"gemma-3-1b", "Gemma 3 1B", "Fastest. Good short summaries and replies. Fine on 8 GB computers.",
       "gemma-3-1b-it-Q4_K_M.gguf", "gemma-3-1b-it-GGUF", 806058272},
      {"qwen-3.5-2b", "Qwen 3.5 2B", "Balanced. Better at following instructions and other languages.",
       "Qwen3.5-2B-Q4_K_M.gguf", "Qwen3.5-2B-GGUF", 1280835840},
      {"gemma-4-e2b", "Gemma 4 E2B", "Best writing. Needs 16 GB of memory.",
       "gemma-4-E2B-it-Q4_K_M.gguf", "gemma-4-E2B-it-GGUF", 3106738272},
  };
  std::vector<LocalModelSpec> models;
  for (const Entry& entry : entries) {
    LocalModelSpec spec{.id = entry.id,
                        .name = entry.name,
                        .summary = entry.summary,
                        .url = source.host + "/" + source.publisher + "/" + entry.repository + "/resolve/main/" +
                               entry.filename,
                        .bytes = entry.bytes};
    for (const auto& [id, digest] : source.pinnedSHA256) {
      // A model without a pinned digest keeps an empty sha256, which means not pinned.
      if (id == spec.id) spec.sha256 = digest;
    }
    models.push_back(std::move(spec));
  }
  return models;
}

bool isUsableModelFile(const std::filesystem::path& file, std::int64_t bytes) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  if (error) return false;
  // Both bounds exclusive; doubled on the left so odd sizes need no rounding.
  const auto actual = static_cast<std::int64_t>(size);
  // For 100 expected bytes, sizes from 51 to 199 pass; 50 and 200 don't.
  if (!(2 * actual > bytes && actual < 2 * bytes)) return false;
  std::ifstream stream(file, std::ios::binary);
  std::array<char, 4> magic{};
  if (!stream.read(magic.data(), magic.size())) return false;
  return std::string_view(magic.data(), magic.size()) == "GGUF";
}

std::string sha256OfFile(const std::filesystem::path& file, const std::atomic<bool>* stop) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) return {};
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> digest(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!digest || EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr) != 1) return {};
  std::vector<char> buffer(1 << 20);
  // The last read usually comes up short and sets the stream's fail state, yet gcount() still
  // holds its bytes, so they are hashed before the loop tests the stream. stop is looked at once
  // per piece of 1 MiB.
  while (stream) {
    if (stop && *stop) return {};
    stream.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    if (stream.gcount() > 0) EVP_DigestUpdate(digest.get(), buffer.data(), static_cast<size_t>(stream.gcount()));
  }
  // The loop also ends on a read error; only the end of the file makes the digest one of the whole
  // content.
  if (!stream.eof()) return {};
  unsigned char value[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(digest.get(), value, &length) != 1) return {};
  return lowerHexString(value, length);
}

}  // namespace LocalModels
}  // namespace quillmere

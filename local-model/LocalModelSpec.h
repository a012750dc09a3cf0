#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quillmere {

class Settings;

// One model of the catalog: what the user sees of it, where its file comes
// from and how large it is. Value type.
struct LocalModelSpec {
  std::string id;       // stable; stored as the user's choice
  std::string name;     // display name
  std::string summary;  // one sentence for the user
  std::string url;      // HTTPS address of the model file
  std::int64_t bytes = 0;
  // The file's SHA-256 in lower-case hex when it is pinned in configuration;
  // empty when the download host's own digest is to be trusted.
  std::string sha256;

  // The last path component of url: the file's name in the models folder.
  std::string filename() const;

  bool operator==(const LocalModelSpec&) const = default;
};

namespace LocalModels {

// Where the catalog's files come from. Host and publisher are configuration:
// the settings "localModelHost" (an https:// origin) and "localModelPublisher",
// and pinned digests under "localModelSHA256" (model id → hex).
struct Source {
  std::string host = "https://huggingface.co";
  std::string publisher = "unsloth";
  std::vector<std::pair<std::string, std::string>> pinnedSHA256;  // model id → hex

  static Source fromSettings(const Settings& settings);
};

// The three models Quillmere runs, in the order they are offered.
std::vector<LocalModelSpec> catalog(const Source& source = {});

// Whether the file can be a model of the expected size: its size lies
// strictly between half and twice that, and it begins with "GGUF". Reads only
// the attributes and the first four bytes.
bool isUsableModelFile(const std::filesystem::path& file, std::int64_t bytes);

// The file's SHA-256 in lower-case hex, read in pieces; empty when the file
// cannot be read to its end or stop turns true on the way.
std::string sha256OfFile(const std::filesystem::path& file, const std::atomic<bool>* stop = nullptr);

}  // namespace LocalModels
}  // namespace quillmere

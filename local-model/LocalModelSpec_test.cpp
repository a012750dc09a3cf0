/*
 * Checks the catalog's addresses and the effect of settings on them, then the two file checks,
 * using small files in temporary folders. The expected values are written out in full, so a change
 * to the model table has to be made here too.
 */
#include "local-model/LocalModelSpec.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/Settings.h"
#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

TEST(LocalModelSpec, CatalogOffersThreeModelsFromTheConfiguredHost) {
  const auto models = LocalModels::catalog();
  ASSERT_EQ(models.size(), 3u);
  EXPECT_EQ(models[0].id, "gemma-3-1b");
  EXPECT_EQ(models[0].url, "https://huggingface.co/unsloth/gemma-3-1b-it-GGUF/resolve/main/gemma-3-1b-it-Q4_K_M.gguf");
  EXPECT_EQ(models[0].filename(), "gemma-3-1b-it-Q4_K_M.gguf");
  EXPECT_EQ(models[0].summary, "Fastest. Good short summaries and replies. Fine on 8 GB computers.");
  EXPECT_EQ(models[1].filename(), "Qwen3.5-2B-Q4_K_M.gguf");
  EXPECT_EQ(models[1].bytes, 1280835840);
  EXPECT_EQ(models[2].name, "Gemma 4 E2B");
  EXPECT_EQ(models[2].bytes, 3106738272);

  testing::TempDir dir;
  Settings settings(dir / "settings.json");
  // The trailing slash must not turn into a double one in the address, and the upper-case digest
  // must come back in lower case for its own model only.
  settings.set("localModelHost", "https://models.example/");
  settings.set("localModelPublisher", "someone");
  settings.set("localModelSHA256", {{"qwen-3.5-2b", "ABCDEF"}});
  const auto configured = LocalModels::catalog(LocalModels::Source::fromSettings(settings));
  EXPECT_EQ(configured[1].url, "https://models.example/someone/Qwen3.5-2B-GGUF/resolve/main/Qwen3.5-2B-Q4_K_M.gguf");
  EXPECT_EQ(configured[1].sha256, "abcdef");
  EXPECT_EQ(configured[0].sha256, "");

  // Only an https origin may replace the host.
  settings.set("localModelHost", "http://models.example");
  // The publisher set earlier still applies; only the host falls back to the default.
  EXPECT_TRUE(LocalModels::catalog(LocalModels::Source::fromSettings(settings))[0].url.starts_with(
      "https://huggingface.co/someone/"));
}

TEST(LocalModelSpec, AUsableFileHasAPlausibleSizeAndTheMagic) {
  testing::TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;
    std::int64_t expected;
    bool usable;
  };
  // Four bytes of magic plus 46 make 50, exactly half of 100 and refused; 47 make 51 and pass.
  // "GGU" has 3 bytes against 4 expected, a plausible size, so there it is the read of the magic
  // that fails.
  const Case cases[] = {
      {"right size", "GGUF" + std::string(96, 'x'), 100, true},
      {"exactly half", "GGUF" + std::string(46, 'x'), 100, false},
      {"one byte more than half", "GGUF" + std::string(47, 'x'), 100, true},
      {"exactly twice", "GGUF" + std::string(196, 'x'), 100, false},
      {"one byte less than twice", "GGUF" + std::string(195, 'x'), 100, true},
      {"other magic", "GGML" + std::string(96, 'x'), 100, false},
      {"shorter than the magic", "GGU", 4, false},
  };
  for (const Case& c : cases) {
    std::ofstream(dir / "model.gguf", std::ios::binary) << c.bytes;
    EXPECT_EQ(LocalModels::isUsableModelFile(dir / "model.gguf", c.expected), c.usable) << c.name;
  }
  // A missing file is an ordinary false, not an exception.
  EXPECT_FALSE(LocalModels::isUsableModelFile(dir / "missing.gguf", 100));
}

TEST(LocalModelSpec, FileDigestIsSHA256) {
  testing::TempDir dir;
  std::ofstream(dir / "abc", std::ios::binary) << "abc";
  // The published SHA-256 test vector for "abc". An unreadable file gives an empty string.
  EXPECT_EQ(LocalModels::sha256OfFile(dir / "abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(LocalModels::sha256OfFile(dir / "missing"), "");
}

}  // namespace
}  // namespace quillmere

/*
 * Checks filling, the built-ins, and loading and saving against a settings file in a temporary
 * directory. Filling and loading run from tables, where SCOPED_TRACE names the failing row.
 * Snippets compare with their ids, so the tests that expect equality reuse one snippet's id, and
 * the built-ins, whose ids are random, are recognised by name and text.
 */
#include "models/base/Snippet.h"

#include <gtest/gtest.h>

#include "model/JSON.h"
#include "platform/Settings.h"
#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

// A fixed zone, locale and day make "{date}" read "4 March 2026" whatever the machine's own
// settings are.
const Calendar kCalendar("Europe/London", Calendar::kMonday, "en_GB");
const Date kToday = *kCalendar.date(2026, 3, 4);

// The last case depends on the order of the passes: "{first_name}" becomes "{my_name}", which the
// later pass for the sender turns into "Me".
TEST(Snippet, Filling) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<Address> recipient;
    std::string sender;
    std::string expected;
  };
  const Case cases[] = {
      {"two-word name", "Hi {first_name},", Address{"Ann Lee", "ann@x.org"}, "", "Hi Ann,"},
      {"name with extra spaces", "{first_name}|{name}", Address{"  Ann  Lee", "ann@x.org"}, "", "Ann|  Ann  Lee"},
      {"no display name: the local part", "Hi {first_name} / {name}", Address{"", "bob.smith@x.org"}, "",
       "Hi bob.smith / bob.smith"},
      {"an address that starts with @", "{name}", Address{"", "@@carol@x.org"}, "", "carol"},
      {"no recipient", "Hi {first_name}, {name}", std::nullopt, "", "Hi there, there"},
      {"an empty recipient", "{name} {first_name}", Address{"", ""}, "", "there there"},
      {"the sender", "{my_name} / {my_first_name}", std::nullopt, "Dana Ross", "Dana Ross / Dana"},
      {"an empty sender leaves nothing", "Thanks,\n{my_first_name}", std::nullopt, "", "Thanks,\n"},
      {"twice, and a misspelt one", "{name}{name} {firstname}", Address{"Eve", "e@x"}, "", "EveEve {firstname}"},
      {"today in the long style", "On {date}", std::nullopt, "", "On 4 March 2026"},
      // Each replacement runs over the previous result.
      {"a name that holds a placeholder", "{first_name}", Address{"{my_name}", "x@y"}, "Me", "Me"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Snippet snippet{UUID::random(), "n", c.text};
    EXPECT_EQ(snippet.filled(c.recipient, c.sender, kToday, kCalendar), c.expected);
  }
}

TEST(Snippet, BuiltInsComeWithNewIds) {
  auto first = Snippet::builtIns(), second = Snippet::builtIns();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].name, "Thanks");
  EXPECT_EQ(first[0].text, "Hi {first_name},\n\nThanks for getting back to me. ");
  EXPECT_EQ(first[1].name, "Follow up");
  EXPECT_EQ(first[1].text,
            "Hi {first_name},\n\nJust checking in on this. Let me know if you need anything from me.\n\nThanks,\n"
            "{my_first_name}");
  // The rest of a built-in is the same in both lists, so the id alone tells the two copies apart.
  EXPECT_NE(first[0].id, second[0].id);
}

TEST(Snippet, StoredListsAndWhatGivesTheBuiltIns) {
  testing::TempDir dir;
  Settings settings(dir / "settings.json");
  Snippet mine{UUID::random(), "Mine", "Text"};
  struct Case {
    const char* name;
    JSON stored;
    std::optional<std::vector<Snippet>> expected;  // absent: the built-ins
  };
  const Case cases[] = {
      {"absent", nullptr, std::nullopt},
      {"one snippet, an extra key ignored",
       JSON::array({{{"id", mine.id.uuidString()}, {"name", "Mine"}, {"text", "Text"}, {"extra", 1}}}),
       std::vector<Snippet>{mine}},
      {"an empty list stays empty", JSON::array(), std::vector<Snippet>{}},
      {"a missing key", JSON::array({{{"id", mine.id.uuidString()}, {"name", "Mine"}}}), std::nullopt},
      {"a malformed id", JSON::array({{{"id", "nope"}, {"name", "Mine"}, {"text", "Text"}}}), std::nullopt},
      {"not a list", "Mine", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case overwrites the value of the one before. The null of the "absent" case is not an
    // array, so it takes the same path as the plain string in the last case.
    settings.set("snippets", c.stored);
    auto loaded = Snippet::loadAll(settings);
    if (c.expected) {
      EXPECT_EQ(loaded, *c.expected);
    } else {
      // Stops the test here if the list is short, since the next line reads its first element.
      ASSERT_EQ(loaded.size(), 2u);
      EXPECT_EQ(loaded[0].name, "Thanks");
    }
  }
  // The loop leaves a plain string under the key, so this also shows a save replacing a value that
  // was no list. The value is read back at once, without waiting for the background writer.
  Snippet::saveAll(settings, {mine});
  EXPECT_EQ(settings.value("snippets"), JSON::array({{{"id", mine.id.uuidString()}, {"name", "Mine"}, {"text", "Text"}}}));
}

}  // namespace
}  // namespace quillmere

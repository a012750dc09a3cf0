#include "text/SignInCode.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace quillmere {
namespace {

TEST(SignInCode, FindsCodes) {
  struct Case {
    const char* subject;
    const char* body;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"", "Your verification code is 482913.", "482913"},
      {"", "Your code: 482-913", "482-913"},
      {"", "Your code: 482 913", "482 913"},
      {"", "Security code\t: 5521", "5521"},
      {"", "Your sign-in code is AB3-X9k today", "AB3-X9k"},
      {"", "Use login code 12345678 to continue", "12345678"},
      {"", "Your OTP is 0042", "0042"},
      {"", "Your PIN 7788.", "7788"},
      {"", "482913 is your login code", "482913"},
      {"", "Enter 123 456 is your Acme verification code", "123 456"},
      {"", "Your code is 2024", std::nullopt},
      {"", "Your code is 1989", "1989"},
      {"", "Your code is 2101", "2101"},
      {"", "Your code is 2024, the real code is 7312", "7312"},
      {"", "Promo code #12345", std::nullopt},
      {"", "Discount code worth $5000 today", std::nullopt},
      {"", "Code 12.50 applies", std::nullopt},
      {"", "Code 1234.5", std::nullopt},
      {"", "Use code 2500% off", std::nullopt},
      {"", "Code 12/2025", std::nullopt},
      {"", "Code 1234567890", std::nullopt},
      {"", "Order code ABC1234 shipped", std::nullopt},
      {"", "Your verification code is\n482913", std::nullopt},
      {"", "The postcode 12345 is wrong", std::nullopt},
      {"", "", std::nullopt},
      {"", "Thanks for your order 123456.", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(SignInCode::find(c.subject, c.body), c.expected) << c.body;
  // Far into a text, after prose and a long run of spaces, the same codes.
  std::string prose;
  while (prose.size() < 400) prose += "Hello team, attached are the notes from today's planning session. ";
  for (const auto& c : cases) {
    std::string body = c.body;
    for (const char* lead : {"Your verification", "Passcode", "Your one-time"}) {
      auto at = body.find(lead);
      if (at != std::string::npos) body.insert(at + std::strlen(lead), std::string(60, ' '));
    }
    EXPECT_EQ(SignInCode::find(c.subject, prose + body), c.expected) << body;
  }
  EXPECT_EQ(SignInCode::find("", prose + "Your one-time" + std::string(60, ' ') + "passcode: 1234 and code 5678"), "1234");
  // The longest lead word joined to its code word: the match starts at the lead.
  EXPECT_EQ(SignInCode::find("", prose + "Your AUTHENTICATIONcode 5521"), "5521");
  EXPECT_EQ(SignInCode::find("", prose + "Your reauthenticationcode 5521"), std::nullopt);
  EXPECT_EQ(SignInCode::find("", prose + "An authenticationpasscode and 4455"), "4455");
  // Spaces before the code word after a lead, after punctuation, after a non-lead word.
  EXPECT_EQ(SignInCode::find("", prose + "Your security \t code: 661-203"), "661-203");
  EXPECT_EQ(SignInCode::find("", prose + "Ref.   code 4455"), "4455");
  EXPECT_EQ(SignInCode::find("", prose + "Zip\xC2\xA0" "code 12345 applies"), "12345");
}

TEST(SignInCode, SubjectWinsAndKeywordFirstWinsWithinAText) {
  EXPECT_EQ(SignInCode::find("665544 is your login code", "Your verification code is 112233"), "665544");
  EXPECT_EQ(SignInCode::find("Welcome", "Your verification code is 112233"), "112233");
  EXPECT_EQ(SignInCode::find("", "778899 is your code. Your verification code is 112233"), "112233");
  EXPECT_EQ(SignInCode::find("Your code is 2023", "Your code is 4455"), "4455");
}

TEST(SignInCode, LooksOnlyAtTheFirst2000CharactersOfTheBody) {
  std::string filler(1980, 'x');
  EXPECT_EQ(SignInCode::find("", filler + " code 4321"), "4321");
  std::string longer(1995, 'x');
  EXPECT_EQ(SignInCode::find("", longer + " code 4321"), std::nullopt);
  // Characters are grapheme clusters: 1980 accented letters, each two code points.
  std::string accented;
  for (int i = 0; i < 1980; ++i) accented += "e\u0301";
  EXPECT_EQ(SignInCode::find("", accented + " code 4321"), "4321");
  EXPECT_EQ(SignInCode::find("", std::string(5'000'000, 'y') + " code 4321"), std::nullopt);
}

// The search for the first code word counts bytes while only ASCII stands
// before it and starts over in UTF-16 otherwise: the same codes either way,
// with the word at either end of a text and after letters, spaces and bytes
// beyond ASCII.
TEST(SignInCode, CodeWordsAtTheEndsAndAfterTextBeyondASCII) {
  struct Case {
    const char* subject;
    const char* body;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"", "code 4321", "4321"},
      {"", "OTP: 7788", "7788"},
      {"", "Code4321", std::nullopt},
      {"", "x code", std::nullopt},
      {"", "cod", std::nullopt},
      {"", "otp", std::nullopt},
      {"", "caf\xC3\xA9 code 4321", "4321"},
      {"", "\xC3\xA9" "code 4321", std::nullopt},  // a letter before the word: no word boundary
      {"", "\xC3\xA9" "CODE 8642 and pin 1111", "1111"},
      {"", "\xE2\x80\x83\xE2\x80\x83" "code 4321", "4321"},
      {"", "\xC3\xA9  \xC2\xA0 code 4321", "4321"},
      {"", "\xF0\x9F\x98\x80 pin 1234", "1234"},
      {"", "\xFF code 9876", "9876"},
      {"", "\xC3\xA9 authenticationcode 5521", "5521"},
      {"", "na\xC3\xAFve passcode 2468", "2468"},
      {"", "\xC5\xBF" "ecurity code 1212", "1212"},  // the long s folds to the lead word's s
      {"", "\xD9\xA1\xD9\xA2\xD9\xA3\xD9\xA4 code \xD9\xA1\xD9\xA2\xD9\xA3\xD9\xA4",
       "\xD9\xA1\xD9\xA2\xD9\xA3\xD9\xA4"},
      {"\xC3\xA9t\xC3\xA9 code 1357", "code 2468", "1357"},
      {"\xC3\xA9t\xC3\xA9 copy", "\xC3\xA9 code 2468", "2468"},
      {"", "\xC3\xA9\nCode\n1234", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SignInCode::find(c.subject, c.body), c.expected) << c.subject << " / " << c.body;
  }
  // The word at every place of the runs of places skipped together, in ASCII
  // and after a letter beyond it; a pair that starts no word before it.
  for (size_t at = 0; at < 20; ++at) {
    const std::string spaces(at, ' ');
    EXPECT_EQ(SignInCode::find("", spaces + "Code 4321"), "4321") << at;
    EXPECT_EQ(SignInCode::find("", spaces + "your PIN: 5566"), "5566") << at;
    EXPECT_EQ(SignInCode::find("", "\xC3\xA9" + spaces + " otp 7788"), "7788") << at;
    EXPECT_EQ(SignInCode::find("", "co pi ot cod " + spaces + "code 1234"), "1234") << at;
  }
}

TEST(SignInCode, InvalidUTF8NeverBreaksTheSearch) {
  EXPECT_EQ(SignInCode::find("\xFF\xFE", "code\xC3 9876"), "9876");
}

// Reading a byte past the text faults: the text ends where a page no one
// may read begins (ASan misses nothing here, but a plain build would read
// the string's terminator and go on).
class TextBeforeAGuardPage {
 public:
  explicit TextBeforeAGuardPage(std::string_view text) {
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* pages = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) throw std::runtime_error("mmap failed");
    pages_ = static_cast<char*>(pages);
    size_ = 2 * page;
    mprotect(pages_ + page, page, PROT_NONE);
    char* start = pages_ + page - text.size();
    std::memcpy(start, text.data(), text.size());
    text_ = std::string_view(start, text.size());
  }
  ~TextBeforeAGuardPage() { munmap(pages_, size_); }
  TextBeforeAGuardPage(const TextBeforeAGuardPage&) = delete;
  TextBeforeAGuardPage& operator=(const TextBeforeAGuardPage&) = delete;
  std::string_view text() const { return text_; }

 private:
  char* pages_ = nullptr;
  size_t size_ = 0;
  std::string_view text_;
};

TEST(SignInCode, ReadsNothingPastTheText) {
  // "aaaaaapi" was found by the fuzzer: a pair that may start a word in the
  // last places of a block of eight.
  const char* const texts[] = {"aaaaaapi", "aaaaaaco", "aaaaaaot", "aaaaaacod", "aaaaaaaaaaaaapi", "pi", "cod",
                               "aaaaaaap", "aaaaaaa code 1234", "aaaaaaa pin", "aaaaaapin"};
  for (const char* text : texts) {
    for (size_t cut = 0; cut <= std::strlen(text); ++cut) {
      TextBeforeAGuardPage subject(std::string_view(text, cut)), body(std::string_view(text, cut));
      (void)SignInCode::find(subject.text(), "");
      (void)SignInCode::find("", body.text());
    }
  }
  TextBeforeAGuardPage code("Your code 1234");
  EXPECT_EQ(SignInCode::find(code.text(), ""), "1234");
}

}  // namespace
}  // namespace quillmere

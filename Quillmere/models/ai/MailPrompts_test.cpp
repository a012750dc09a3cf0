/*
 * Pins the exact text that MailAI builds for a language model: the transcript of a thread, and the
 * summary, rewrite, reply and new-mail requests. message() makes the input and header() the head
 * of an expected block, both from the same time, so whole strings can be compared. The first tests
 * pass one message at a time to check how a body is chosen, stripped of quoted lines and cut. The
 * next ones pass threads to check which blocks fit a budget, and the request tests then expect
 * such transcripts inside complete prompts.
 */
#include <gtest/gtest.h>

#include "base/Unicode.h"
#include "models/ai/MailAI.h"
#include "text/HTMLText.h"

namespace quillmere {
namespace {

// The zone and locale are fixed so that expected dates don't depend on the machine. header() and
// the calls into MailAI must share this calendar, or their date lines could differ.
const Calendar kCalendar("UTC", Calendar::kMonday, "en_US");
constexpr double kMonday = 1'800'000'000;

// Does not touch `html`: a test of an HTML body passes an empty text and sets `html` on the
// result, because the plain text is what these tests expect to be used when there is any.
MessageDetail message(std::string name, std::string email, std::string text, double at = kMonday) {
  MessageDetail detail;
  detail.from = {std::move(name), std::move(email)};
  detail.date = Date::fromUnix(at);
  detail.text = std::move(text);
  detail.isBodyLoaded = true;
  return detail;
}

// `from` is what the block should show as the sender: the name, or the address when the name is
// empty. The blank line at the end belongs to the head, so a message with no usable body is
// expected to be exactly this string.
std::string header(const std::string& from, double at = kMonday) {
  return "From: " + from + "\nDate: " + formatDateTime(Date::fromUnix(at), kCalendar) + "\n\n";
}

std::string repeated(std::string_view piece, size_t times) {
  std::string text;
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(MailPromptsTest, TranscriptBlocks) {
  MessageDetail html = message("", "news@shop.example", "");
  // The quoted "x" is expected to stay: lines are dropped for a leading ">" in the plain text, not
  // for being inside a blockquote.
  html.html = "<p>Sale <b>today</b></p><blockquote>x</blockquote>";
  struct Case {
    const char* name;
    MessageDetail message;
    std::string expected;
  };
  const Case cases[] = {
      {"quoted lines dropped", message("Anna", "anna@x.org", "Yes.\n> On Monday you wrote:\n>> old\n\nAnna"),
       header("Anna") + "Yes.\n\nAnna"},
      {"only quoted lines", message("Anna", "anna@x.org", "> a\n>b"), header("Anna")},
      {"address without a name", message("", "bo@x.org", "Hi"), header("bo@x.org") + "Hi"},
      {"empty body (not fetched)", message("Anna", "anna@x.org", ""), header("Anna")},
      {"plain text of the HTML", html, header("news@shop.example") + "Sale today\nx"},
      {"indented quote stays", message("Anna", "anna@x.org", " > kept"), header("Anna") + " > kept"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // 7000 characters is far more than any of these blocks needs, so only the treatment of the
    // body can change the result.
    EXPECT_EQ(MailAI::transcript({c.message}, 7000, kCalendar), c.expected);
  }
}

TEST(MailPromptsTest, BodiesAreCutAtThreeThousandCharacters) {
  // Characters are grapheme clusters: a family emoji counts once.
  const std::string family = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
  struct Case {
    const char* name;
    std::string body;
    std::string kept;
  };
  // The kept lengths all come to 3000 characters: 600 times the five of "word ", or 1000 times the
  // three of "ab" and its line break. A cluster here is 11 bytes, so 3000 of them take 33,000
  // bytes and a cut by bytes would fail. The 6000 bytes of quoted lines are removed before the
  // count starts, which leaves room for 3000 of the 3500 b's.
  const Case cases[] = {
      {"one long line", std::string(5000, 'a'), std::string(3000, 'a')},
      {"clusters", repeated(family, 3500), repeated(family, 3000)},
      {"quoted lines do not count", repeated(">q\n", 2000) + std::string(3500, 'b'), std::string(3000, 'b')},
      {"line breaks count", repeated("ab\n", 1500), repeated("ab\n", 1000)},
      {"a huge body", repeated("word ", 200'000), repeated("word ", 600)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Even a budget smaller than the block keeps the newest message.
    EXPECT_EQ(MailAI::transcript({message("Anna", "anna@x.org", c.body)}, 10, kCalendar), header("Anna") + c.kept);
  }
}

// Quoted runs are skipped in blocks of bytes: a run may end anywhere in a
// block, at the very end, or not end in a line break at all.
TEST(MailPromptsTest, QuotedRunsOfEveryLengthAreSkippedExactly) {
  // With the ">" and the line break a run is 3 to 71 bytes long, so its end moves through every
  // offset in that range.
  for (size_t length = 1; length < 70; ++length) {
    SCOPED_TRACE(length);
    const std::string run = ">" + std::string(length, 'q') + "\n";
    // A dropped line takes its own line break with it, while empty lines count as kept. That is
    // why "before", a run and nothing more still ends in a line break: the empty line after the
    // run is joined to "before". In the last case the empty line between two quoted ones survives
    // as the leading break of "\nafter".
    const struct {
      std::string body;
      std::string kept;
    } cases[] = {
        {run + "after", "after"},
        {"before\n" + run + run + "after", "before\nafter"},
        {run + ">" + std::string(length, 'q'), ""},
        {"before\n" + run, "before\n"},
        {run + "\n>x\nafter", "\nafter"},
    };
    for (const auto& c : cases) {
      EXPECT_EQ(MailAI::transcript({message("Anna", "anna@x.org", c.body)}, 7000, kCalendar), header("Anna") + c.kept);
    }
  }
}

// A long HTML body is read from its beginning only as far as the cut needs:
// the body must be what the plain text of the whole HTML gives.
TEST(MailPromptsTest, LongHTMLBodiesGiveWhatTheirWholePlainTextGives) {
  // The slow but simple reference: convert all of the HTML, drop the quoted lines, join the rest
  // and cut last. Cutting before dropping would let quoted text use up the 3000 characters.
  auto expected = [](const std::string& html) {
    std::string plain = HTMLText::plainText(html), kept;
    // Testing kept.empty() instead would lose a break: after a kept empty first line `kept` is
    // still empty, yet the next line needs its "\n".
    bool first = true;
    // The bound includes plain.size() so that a text ending in a line break yields its empty last
    // line. For "a\n" the starts are 0 and 2, and the result is "a\n" again.
    for (size_t start = 0; start <= plain.size();) {
      // find() gives npos on the last line, and the minimum turns that into the end of the text.
      size_t end = std::min(plain.find('\n', start), plain.size());
      std::string line = plain.substr(start, end - start);
      start = end + 1;
      if (!line.empty() && line[0] == '>') continue;
      kept += (first ? "" : "\n") + line;
      first = false;
    }
    return std::string(Unicode::characterPrefix(kept, 3000));
  };
  const std::string style = "<span style=\"font-family: Helvetica, Arial, sans-serif; color: #333333\">";
  struct Case {
    const char* name;
    std::string html;
  };
  // Each long case puts a different distance between the markup read and the characters gained.
  // "&eacute;" spends eight bytes on one character, so 3000 characters need 24,000 bytes; the
  // style element puts 40,000 bytes ahead of the first div. The "&gt;" lines show their ">" only
  // once entities are decoded, so quotes can't be found in the raw markup.
  const Case cases[] = {
      {"sparse text in heavy markup", repeated(style + "word</span> ", 3000) + "<p>end</p>"},
      {"lines of paragraphs", repeated("<p>A paragraph &amp; more &#8212; text</p>\n", 4000)},
      {"a style block and quotes", "<style>" + std::string(40'000, 'x') + "</style>" +
                                       repeated("<div>&gt; quoted line</div><div>kept</div>", 3000)},
      {"one long line", repeated("<b>bold</b> words ", 20'000)},
      {"short", "<p>Hi</p>"},
      {"an entity at every step", repeated("&eacute;", 40'000) + "<br>" + repeated("<i>x</i>", 40'000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MessageDetail detail = message("Anna", "anna@x.org", "");
    detail.html = c.html;
    EXPECT_EQ(MailAI::transcript({detail}, 7000, kCalendar), header("Anna") + expected(c.html));
  }
}

// The thread is passed oldest first and printed in that order, but blocks are chosen from the
// newest backwards.
TEST(MailPromptsTest, TranscriptTakesTheNewestBlocksThatFitOldestFirst) {
  std::vector<MessageDetail> messages = {
      message("Old", "o@x.org", "short", kMonday - 300),
      message("Middle", "m@x.org", std::string(3000, 'm'), kMonday - 200),
      message("New", "n@x.org", std::string(2000, 'n'), kMonday - 100),
      message("Newest", "w@x.org", "last", kMonday),
  };
  const std::string newest = header("Newest") + "last";
  const std::string fresh = header("New", kMonday - 100) + std::string(2000, 'n');
  const std::string middle = header("Middle", kMonday - 200) + std::string(3000, 'm');
  const std::string old = header("Old", kMonday - 300) + "short";
  // Budgets count characters, not bytes, so the expected blocks are measured the same way.
  auto length = [](const std::string& text) { return Unicode::characterCount(text); };

  EXPECT_EQ(MailAI::transcript(messages, 100000, kCalendar), old + "\n\n---\n\n" + middle + "\n\n---\n\n" + fresh +
                                                                   "\n\n---\n\n" + newest);
  // The middle block does not fit: the walk stops there, so the old one, which
  // would fit on its own, stays out too. Separators are not counted.
  size_t budget = length(newest) + length(fresh) + length(old);
  EXPECT_EQ(MailAI::transcript(messages, budget, kCalendar), fresh + "\n\n---\n\n" + newest);
  // An exact fit is accepted, and one character less drops the "New" block whole instead of
  // shortening it.
  EXPECT_EQ(MailAI::transcript(messages, length(newest) + length(fresh), kCalendar), fresh + "\n\n---\n\n" + newest);
  EXPECT_EQ(MailAI::transcript(messages, length(newest) + length(fresh) - 1, kCalendar), newest);
  // The newest block is kept even with no budget at all; only an empty thread gives an empty
  // transcript.
  EXPECT_EQ(MailAI::transcript(messages, 0, kCalendar), newest);
  EXPECT_EQ(MailAI::transcript({}, 7000, kCalendar), "");
}

TEST(MailPromptsTest, BadBodiesStayWithinTheBudget) {
  MessageDetail huge = message("Anna", "anna@x.org", repeated("line of text\n> quoted\n", 60'000));
  MessageDetail quotes = message("Bo", "bo@x.org", repeated("> only quoted\n", 1000));
  MessageDetail empty = message("", "cy@x.org", "");
  MessageDetail html = message("Di", "di@x.org", "");
  html.html = repeated("<p>paragraph</p>", 100'000);
  std::vector<MessageDetail> messages;
  // The four kinds repeat in turn, so message 49, the newest of the full thread, is `quotes` (49 %
  // 4 is 1). The two shorter threads end in `quotes` and `huge`.
  for (int i = 0; i < 50; ++i) messages.push_back(i % 4 == 0 ? huge : i % 4 == 1 ? quotes : i % 4 == 2 ? empty : html);
  for (size_t newest : {messages.size(), size_t(2), size_t(1)}) {
    SCOPED_TRACE(newest);
    std::vector<MessageDetail> thread(messages.begin(), messages.begin() + static_cast<std::ptrdiff_t>(newest));
    std::string text = MailAI::transcript(thread, MailAI::transcriptBudget, kCalendar);
    // One block more than there are separators. Each separator is 7 characters outside the budget,
    // so three blocks may reach the budget plus 14.
    size_t blocks = 1;
    for (size_t at = text.find("\n\n---\n\n"); at != std::string::npos; at = text.find("\n\n---\n\n", at + 1)) ++blocks;
    EXPECT_LE(Unicode::characterCount(text), MailAI::transcriptBudget + 7 * (blocks - 1));
    EXPECT_EQ(text.find("> quoted"), std::string::npos);
  }
}

// Requests are compared whole, instructions, prompt and number, so any change of wording in MailAI
// has to be made here as well.
TEST(MailPromptsTest, SummaryAndRewriteRequests) {
  std::vector<MessageDetail> thread = {message("Anna", "anna@x.org", "Dinner on Friday?")};
  const std::string transcript = header("Anna") + "Dinner on Friday?";
  EXPECT_EQ(MailAI::summaryRequest(thread, kCalendar),
            (MailAI::Request{
                "You summarize email conversations for a busy person. Reply with two to four short bullet points, "
                "each starting with \"\u2022 \". Cover what it is about, then anything the reader is asked to do, "
                "decide or reply to, with dates and amounts. No introduction, no closing line, no headings.",
                "Summarize this email conversation:\n\n" + transcript, 350}));

  const std::string rewriteInstructions =
      "You edit email drafts. Apply the requested change and nothing else. Keep the writer's meaning, names, dates, "
      "numbers and any [bracketed notes]. Keep the greeting and sign-off unless the change is about them. Output only "
      "the new email, with no comments about what you changed.";
  EXPECT_EQ(MailAI::rewriteRequest("Hi Anna,\nYes!\nSam", "shorter", thread, kCalendar),
            (MailAI::Request{rewriteInstructions,
                             "Change the email draft below as asked.\n\nWhat to change: shorter\n\nThe draft:\nHi "
                             "Anna,\nYes!\nSam\n\nFor context, the conversation it replies to:\n\n" +
                                 transcript,
                             500}));
  // Without a thread the prompt ends at the draft, and the sentence introducing the context is
  // left out too.
  EXPECT_EQ(MailAI::rewriteRequest("Draft", "warmer", {}, kCalendar).prompt,
            "Change the email draft below as asked.\n\nWhat to change: warmer\n\nThe draft:\nDraft");
  // The context of a rewrite has its own, smaller budget.
  std::vector<MessageDetail> two = {message("Anna", "anna@x.org", std::string(2000, 'a')),
                                    message("Bo", "bo@x.org", std::string(2000, 'b'))};
  // Each block is a little over 2000 characters, and only Bo's, the newer one, is expected to
  // remain.
  EXPECT_EQ(MailAI::rewriteRequest("D", "x", two, kCalendar).prompt,
            "Change the email draft below as asked.\n\nWhat to change: x\n\nThe draft:\nD\n\nFor context, the "
            "conversation it replies to:\n\n" +
                header("Bo") + std::string(2000, 'b'));
}

TEST(MailPromptsTest, ReplyRequests) {
  std::vector<MessageDetail> thread = {message("Anna", "anna@x.org", "Dinner on Friday?")};
  const std::string conversation = "\n\nThe conversation:\n\n" + header("Anna") + "Dinner on Friday?";
  // Only the writer and the sign-off vary; the rest of the instructions must be the same for every
  // account and instruction.
  auto instructions = [](const std::string& writer, const std::string& signOff) {
    return "You write email replies for " + writer +
           ". Use the language and tone of the conversation. Be brief and natural, like a real person: usually two "
           "to five sentences. Output only the reply body, with a greeting and the sign-off \"" +
           signOff +
           "\". Never invent facts, dates or promises that aren't in the conversation; leave a short [bracketed "
           "note] where the writer must fill something in.";
  };
  const std::string style =
      "\n\nMatch the writing style of these emails the user wrote before (length, greeting, sign-off, tone). Don't "
      "copy their content:\n";
  struct Case {
    const char* name;
    std::string accountName;
    std::string instruction;
    std::vector<std::string> samples;
    std::string writer, signOff, prompt;
  };
  // The sign-off is the first word of the account name with leading spaces skipped, while the
  // writer's name is used as it stands: "  Sam  Lee" signs as "Sam". A name of spaces alone has no
  // word, so it is used whole; "the user" and "Thanks" replace just the empty name. Each sample is
  // cut to 600 characters, and the samples go between the task and the conversation.
  const Case cases[] = {
      {"no name, no instruction", "", "", {}, "the user", "Thanks",
       "Write a helpful reply to the latest message." + conversation},
      {"two words", "Sam Lee", "say yes", {}, "Sam Lee", "Sam", "Write a reply that does this: say yes." + conversation},
      {"one word", "Sam", "", {}, "Sam", "Sam", "Write a helpful reply to the latest message." + conversation},
      {"leading and double spaces", "  Sam  Lee", "", {}, "  Sam  Lee", "Sam",
       "Write a helpful reply to the latest message." + conversation},
      {"only spaces", "   ", "", {}, "   ", "   ", "Write a helpful reply to the latest message." + conversation},
      {"samples cut and joined", "Sam", "decline", {std::string(700, 's'), "Cheers"}, "Sam", "Sam",
       "Write a reply that does this: decline." + style + std::string(600, 's') + "\n---\nCheers" + conversation},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MailAI::replyRequest(thread, c.accountName, c.instruction, c.samples, kCalendar),
              (MailAI::Request{instructions(c.writer, c.signOff), c.prompt, 350}));
  }
}

TEST(MailPromptsTest, NewMailRequests) {
  // `subject` is the flag that asks the model for a subject line, not the subject itself, which
  // belongs in the prompt.
  auto instructions = [](const std::string& writer, bool subject, const std::string& signOff) {
    return "You write emails for " + writer +
           ". Be clear, warm and brief, like a capable person writing by hand: usually three to six sentences. " +
           (subject ? "Start with one line \"Subject: \" and a short subject, then a blank line, then the email. "
                    : "") +
           "Output only the email: a greeting, the body, and the sign-off \"" + signOff +
           "\". Never invent facts, dates, prices or promises; leave a short [bracketed note] where the writer must "
           "fill something in.";
  };
  struct Case {
    const char* name;
    std::string recipient, subject, accountName;
    bool writesSubject;
    std::vector<std::string> samples;
    MailAI::Request expected;
  };
  // An empty recipient or subject adds no line to the prompt, and without samples the style
  // paragraph is absent as well.
  const Case cases[] = {
      {"empty subject with the flag", "", "", "", true, {},
       {instructions("the user", true, "Thanks"), "Write an email that does this: ask for the invoice.", 450}},
      {"recipient and subject", "my landlord", "Heating", "Sam Lee", false, {},
       {instructions("Sam Lee", false, "Sam"),
        "Write an email that does this: ask for the invoice.\nIt's to my landlord.\nThe subject is: Heating", 450}},
      {"samples", "", "", "Sam", false, {"Hi!"},
       {instructions("Sam", false, "Sam"),
        "Write an email that does this: ask for the invoice.\n\nMatch the writing style of these emails the user "
        "wrote before (length, greeting, sign-off, tone). Don't copy their content:\nHi!",
        450}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MailAI::composeRequest("ask for the invoice", c.recipient, c.subject, c.accountName, c.writesSubject,
                                     c.samples),
              c.expected);
  }
}

}  // namespace
}  // namespace quillmere

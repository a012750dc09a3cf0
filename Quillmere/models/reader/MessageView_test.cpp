/*
 * Checks the functions that turn a stored message into display texts and decisions: recipient
 * line, look-alike warning, body kind, snippet, HTML patterns, inline images and unsubscribe
 * wording. They are called without a MessageView object and keep no state between calls here, so
 * most tests are tables of input and expected result. A new rule usually needs just one more row.
 */
#include "models/reader/MessageView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmere {
namespace {

Address person(std::string name, std::string email) { return Address{std::move(name), std::move(email)}; }

// Up to four recipients are written out; from five on, three are named and the rest counted. Three
// To and two Cc addresses make five, hence "and 2 more", and seven give "and 4 more". "and 1 more"
// doesn't arise, as four still fit. A recipient without a name shows the address.
TEST(MessageViewTest, RecipientLineCountsToAndCcTogether) {
  struct Case {
    std::vector<Address> to, cc;
    std::string line;
  };
  const Address ann = person("Ann", "ann@x.com"), bob = person("", "bob@x.com"), cy = person("Cy", "cy@x.com"),
                dee = person("Dee", "dee@x.com"), eve = person("Eve", "eve@x.com");
  const Case cases[] = {
      {{}, {}, "To undisclosed recipients"},
      {{ann}, {}, "To Ann"},
      {{ann, bob}, {cy, dee}, "To Ann, bob@x.com, Cy, Dee"},
      {{ann, bob, cy}, {dee, eve}, "To Ann, bob@x.com, Cy and 2 more"},
      {{}, {ann, bob, cy, dee, eve, ann, bob}, "To Ann, bob@x.com, Cy and 4 more"},
  };
  for (const auto& c : cases) {
    MessageDetail message;
    message.to = c.to;
    message.cc = c.cc;
    EXPECT_EQ(MessageView::recipientLine(message), c.line);
  }
}

TEST(MessageViewTest, LookAlikeWarningSparesTheUsersOwnAddresses) {
  Account account;
  account.address = "me@paypal-help.com";
  account.aliases = {"Billing@PaypaI.com"};
  struct Case {
    Address from;
    bool warned;
  };
  const Case cases[] = {
      {person("PayPal", "service@paypai.com"), true},
      {person("PayPal", "ME@PAYPAL-HELP.COM"), false},   // the account's address, any case
      {person("PayPal", "billing@paypai.com"), false},   // an alias
      {person("PayPal", "service@paypal.com"), false},   // the real brand
      {person("Ann Lee", "ann@gmail.com"), false},
  };
  for (const auto& c : cases) {
    MessageDetail message;
    message.from = c.from;
    EXPECT_EQ(MessageView::scamWarning(message, {account}).has_value(), c.warned) << c.from.email;
  }
  // The same address that was spared as the account's own. With an empty account list it is judged
  // like any stranger's.
  MessageDetail foreign;
  foreign.from = person("PayPal", "me@paypal-help.com");
  EXPECT_TRUE(MessageView::scamWarning(foreign, {}).has_value()) << "without accounts nobody is exempt";
  EXPECT_EQ(MessageView::scamDetail("Odd."), "Odd. Don't click links or share codes unless you're sure.");
}

TEST(MessageViewTest, PaperAndRemotePatternsReadTheStoredHTML) {
  struct Case {
    std::string html;
    // Two separate answers: a page can be on paper without remote content, have remote content
    // without paper, or both.
    bool onPaper, remote;
  };
  // Tables, "bgcolor" and the word "background" put a page on paper, in any case. Remote content
  // means an http or https address in a src or background attribute or in url(), with quotes and
  // spaces optional. A link's href, the bare word "src" in running text, "cid:" and "data:"
  // sources, and an address starting with "//" don't count.
  const Case cases[] = {
      {"<p>Hello</p>", false, false},
      {"<TABLE><tr><td>x</td></tr></TABLE>", true, false},
      {"<td BGCOLOR=#fff>", true, false},
      {"<p>the background of the story</p>", true, false},  // the word alone counts
      {"<img src=\"https://x.com/a.png\">", false, true},
      {"<img SRC = 'HTTP://x.com/a.png'>", false, true},
      {"<img src=http://x.com/a.png>", false, true},
      {"<td background=\"https://x.com/bg.png\">", true, true},
      {"<div style=\"background-image: url( 'https://x.com/b.png')\">", true, true},
      {"<div style=\"x:URL(http://x.com/b.png)\">", false, true},
      {"<img src=\"cid:logo\"><img src=\"data:image/png;base64,AA\">", false, false},
      {"<a href=\"https://x.com\">link</a> src is https://x.com", false, false},
      {"<img src=\"//x.com/a.png\">", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MessageView::isOnPaper(c.html), c.onPaper) << c.html;
    EXPECT_EQ(MessageView::hasRemoteContent(c.html), c.remote) << c.html;
  }
  EXPECT_TRUE(MessageView::refersToInlineImages("<img src=\"CID:logo\">"));
  EXPECT_FALSE(MessageView::refersToInlineImages("<img src=\"logo.png\">"));
}

TEST(MessageViewTest, BodyChoiceAndSnippet) {
  // A fresh message has no loaded body, so it counts as loading until isBodyLoaded is set,
  // whatever its text and HTML hold. Once loaded, HTML wins over plain text.
  MessageDetail message;
  EXPECT_EQ(MessageView::body(message), MessageView::Body::loading);
  message.isBodyLoaded = true;
  EXPECT_EQ(MessageView::body(message), MessageView::Body::plain);
  message.html = "<p>Hi <b>there</b></p>";
  EXPECT_EQ(MessageView::body(message), MessageView::Body::html);
  // Without text the snippet comes from the HTML with its tags removed.
  message.text = "";
  EXPECT_EQ(MessageView::snippet(message), "Hi there");
  // The HTML is still set, so this also shows that text is preferred when there is some. The 300
  // letters are cut to 140, and nothing after them shows.
  message.text = std::string(300, 'a') + "\n\n  b";
  EXPECT_EQ(MessageView::snippet(message), std::string(140, 'a'));
}

TEST(MessageViewTest, InlineImagesReplaceWholeReferencesOnly) {
  // One key has mixed case, so lookups must ignore case in the keys as well as in the HTML.
  const std::map<std::string, std::string> images = {
      {"logo", "data:image/png;base64,TE9HTw=="},
      {"Photo@Example.COM", "data:image/jpeg;base64,UEg="},
  };
  struct Case {
    std::string html, expected;
  };
  // A reference ends at a quote, a space or a closing bracket, and that character stays. The whole
  // name must match, so "logo" leaves "cid:logo2" alone. "%40" is decoded to "@" before the
  // lookup. "acid:" is no reference because a letter precedes "cid:", and unknown names stay as
  // written.
  const Case cases[] = {
      {"<img src=\"cid:logo\">", "<img src=\"data:image/png;base64,TE9HTw==\">"},
      {"<img src=\"CID:LOGO\">", "<img src=\"data:image/png;base64,TE9HTw==\">"},
      {"<img src=\"cid:logo2\"><img src='cid:logo'>", "<img src=\"cid:logo2\"><img src='data:image/png;base64,TE9HTw=='>"},
      {"<img src=cid:photo@example.com alt=x>", "<img src=data:image/jpeg;base64,UEg= alt=x>"},
      {"url(cid:logo)", "url(data:image/png;base64,TE9HTw==)"},
      {"<img src=\"cid:photo%40example.com\">", "<img src=\"data:image/jpeg;base64,UEg=\">"},
      {"acid:logo and cid: alone", "acid:logo and cid: alone"},
      {"<img src=\"cid:unknown\">", "<img src=\"cid:unknown\">"},
  };
  for (const auto& c : cases) EXPECT_EQ(MessageView::replacingInlineImages(c.html, images), c.expected) << c.html;
}

TEST(MessageViewTest, UnsubscribeTexts) {
  MessageDetail message;
  message.from = person("", "news@shop.example");
  message.to = {person("Me", "me@x.com"), person("", "other@x.com")};
  // The second line marks one-click support, which gives the wording of an immediate stop without
  // a web page.
  message.listUnsubscribe = "<https://shop.example/u?1>\n#one-click";
  EXPECT_EQ(MessageView::unsubscribeTitle(message), "Unsubscribe from news@shop.example?");
  EXPECT_EQ(MessageView::unsubscribeMessage(message),
            "Quillmere tells news@shop.example to stop, right now. No web page to visit.");
  message.from.name = "Shop";
  // A mail address alone means a request by mail, so the text names the address to be removed:
  // here the first of the two recipients. With no recipient left it says "you".
  message.listUnsubscribe = "<mailto:leave@shop.example>";
  EXPECT_EQ(MessageView::unsubscribeMessage(message), "Quillmere will ask Shop to remove me@x.com from this list.");
  message.to.clear();
  EXPECT_EQ(MessageView::unsubscribeMessage(message), "Quillmere will ask Shop to remove you from this list.");
}

}  // namespace
}  // namespace quillmere

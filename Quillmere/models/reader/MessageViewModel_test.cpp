/*
 * Drives the view model against the app model of the fixture, with a resolver that records which
 * message asked and holds its callback. A test answers by calling `pending` when it likes, and
 * moves the fixture's timers by hand, so slow, late and cancelled image answers run without
 * waiting. The others check the remote-images banner, plain-text links, header texts and
 * attachments.
 */
#include "models/reader/MessageViewModel.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "models/reader/MessageWebRules.h"
#include "models/testing/AppModelFixture.h"

namespace quillmere {
namespace {

using testing::AppModelFixture;

// The body is marked as loaded, since it would count as loading otherwise. Passing empty HTML
// gives a plain-text message.
MessageDetail htmlMessage(std::int64_t id, std::string html) {
  MessageDetail message;
  message.id = id;
  message.accountID = "acct";
  message.from = Address{"Shop", "news@shop.example"};
  message.isBodyLoaded = true;
  message.html = std::move(html);
  return message;
}

class MessageViewModelTest : public AppModelFixture {
 protected:
  void SetUp() override {
    AppModelFixture::SetUp();
    view.setApp(model.get());
    // Never answers by itself, which leaves the body task open. A second request overwrites
    // `pending`, so a test that needs the earlier callback must copy it first.
    view.setResolver([this](const MessageDetail& message, std::function<void(MessageViewModel::InlineImages)> done) {
      asked.push_back(message.id);
      pending = std::move(done);
    });
  }

  MessageViewModel view;
  std::vector<std::int64_t> asked;
  std::function<void(MessageViewModel::InlineImages)> pending;
};

// Without a "cid:" reference the page settles inside setExpanded(), and the resolver is never
// asked.
TEST_F(MessageViewModelTest, PagesWithoutInlineImagesShowAtOnce) {
  view.setMessage(htmlMessage(1, "<p>Hello</p>"));
  EXPECT_FALSE(view.inlineResolved()) << "nothing runs while collapsed";
  view.setExpanded(true);
  EXPECT_TRUE(view.inlineResolved());
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(view.webHTML(), "<p>Hello</p>");
}

TEST_F(MessageViewModelTest, SlowInlineImagesGiveUpAfterFiveSecondsThenReload) {
  view.setMessage(htmlMessage(2, "<img src=\"CID:logo\"><img src=\"cid:logo2\">"));
  view.setExpanded(true);
  ASSERT_EQ(asked, std::vector<std::int64_t>{2});
  // 4.9 seconds stay below the five-second limit; the next 0.2 make 5.1 and pass it.
  timers->advance(4.9);
  EXPECT_FALSE(view.inlineResolved());
  timers->advance(0.2);
  EXPECT_TRUE(view.inlineResolved()) << "the fallback shows the stored page";
  EXPECT_EQ(view.webHTML(), "<img src=\"CID:logo\"><img src=\"cid:logo2\">");

  // Created after the fallback has fired, so the one signal counted is that of the late answer.
  // "CID:logo" is replaced whatever its case, while "cid:logo2" has no image and stays.
  QSignalSpy reloads(&view, &MessageViewModel::bodyHTMLChanged);
  pending({{"logo", "data:image/png;base64,AA=="}});
  EXPECT_EQ(reloads.count(), 1);
  EXPECT_EQ(view.webHTML(), "<img src=\"data:image/png;base64,AA==\"><img src=\"cid:logo2\">");
}

TEST_F(MessageViewModelTest, QuickAnswersCancelTheFallbackAndEmptyOnesKeepThePage) {
  view.setMessage(htmlMessage(3, "<img src=\"cid:a\">"));
  view.setExpanded(true);
  // An empty answer still settles the page, but leaves resolvedHTML() unset, so webHTML() gives
  // the stored HTML.
  pending({});
  EXPECT_TRUE(view.inlineResolved());
  EXPECT_FALSE(view.resolvedHTML());
  EXPECT_TRUE(timers->pendingDelays().empty()) << "the fallback is cancelled";
}

TEST_F(MessageViewModelTest, CollapsingCancelsTheTaskAndExpandingRunsItAgain) {
  view.setMessage(htmlMessage(4, "<img src=\"cid:a\">"));
  view.setExpanded(true);
  // Kept apart from `pending`, which expanding again overwrites. This callback carries run 1;
  // collapsing sets the current run to 0, so its answer no longer matches.
  auto first = pending;
  view.setExpanded(false);
  EXPECT_TRUE(timers->pendingDelays().empty());
  first({{"a", "data:image/gif;base64,R0=="}});
  EXPECT_FALSE(view.inlineResolved()) << "a cancelled task's answer is dropped";
  view.setExpanded(true);
  // Collapsing also forgot which message the task ran for, so the same message asks a second time,
  // now as run 2.
  ASSERT_EQ(asked.size(), 2u);
  pending({{"a", "data:image/gif;base64,R0=="}});
  EXPECT_TRUE(view.inlineResolved());
  EXPECT_EQ(view.webHTML(), "<img src=\"data:image/gif;base64,R0==\">");
}

// The banner needs both remote content in the HTML and no permission, from the setting or from
// loadImages(). The steps change one of these at a time.
TEST_F(MessageViewModelTest, RemoteImagesFollowTheSettingUnlessLoadedForThisMessage) {
  model->setLoadRemoteImages(false);
  view.setMessage(htmlMessage(5, "<img src=\"https://x.com/a.png\">"));
  EXPECT_TRUE(view.showsRemoteBanner());
  view.loadImages();
  EXPECT_TRUE(view.remoteAllowed());
  EXPECT_FALSE(view.showsRemoteBanner());
  EXPECT_FALSE(model->loadRemoteImages()) << "the setting stays";

  view.setMessage(htmlMessage(6, "<img src=\"https://x.com/a.png\">"));
  EXPECT_TRUE(view.showsRemoteBanner()) << "another message asks again";
  model->setLoadRemoteImages(true);
  EXPECT_FALSE(view.showsRemoteBanner());
  // Its only image is a "cid:" reference, which isn't remote, so turning the setting off brings no
  // banner.
  view.setMessage(htmlMessage(7, "<img src=\"cid:x\">"));
  model->setLoadRemoteImages(false);
  EXPECT_FALSE(view.showsRemoteBanner()) << "nothing remote, no banner";
}

TEST_F(MessageViewModelTest, PlainBodiesLinkOnlyWebAndMailAddresses) {
  MessageDetail message = htmlMessage(8, "");
  message.text = "Call https://x.io or write a@b.io; not javascript:alert(1)";
  view.setMessage(message);
  // The colour is a separate property and leaves the blocks as they are.
  view.setLinkColor("#FF0000");
  EXPECT_EQ(view.bodyKind(), "plain");
  EXPECT_TRUE(view.plainBlocks().isEmpty()) << "built only when shown";
  view.setExpanded(true);
  ASSERT_EQ(view.plainBlocks().size(), 1);
  QVariantMap block = view.plainBlocks().front().toMap();
  EXPECT_EQ(block["text"].toString(), QString::fromStdString(message.text));
  // Where the links are in the text, in UTF-16 units, and what they open.
  QStringList links;
  for (const auto& link : block["links"].toList()) {
    const QVariantMap map = link.toMap();
    links << QString("%1-%2 %3").arg(map["start"].toInt()).arg(map["end"].toInt()).arg(map["url"].toString());
  }
  // "Call " takes 5 units and the address 12, giving 5-17. " or write " adds 10, so the mail
  // address runs from 27 to 33. The javascript text gets no link.
  EXPECT_EQ(links, (QStringList{"5-17 https://x.io", "27-33 mailto:a@b.io"}));
  message.text = "Ça coûte 😀 https://x.io";
  view.setMessage(message);
  block = view.plainBlocks().front().toMap();
  // "Ç" and "û" count one unit each and the emoji two, so 12 units precede the link, though they
  // take 16 bytes in UTF-8.
  EXPECT_EQ(block["links"].toList().front().toMap()["start"].toInt(), 12) << "counted in UTF-16 units";

  // The id is the same as before; the changed text alone makes the blocks rebuild.
  message.text = "";
  view.setMessage(message);
  ASSERT_EQ(view.plainBlocks().size(), 1);
  block = view.plainBlocks().front().toMap();
  EXPECT_TRUE(block["links"].toList().isEmpty());
  EXPECT_EQ(block["text"].toString(), "This message has no text.");

  // A long body: the links of the whole text in the blocks that hold them;
  // the blocks give back the text.
  std::string longText;
  // The line ends are CR LF, but blocks carry no line break, only `endsLine`. Joining them with
  // "\n" must therefore equal the text with its line ends reduced to "\n".
  for (int n = 0; n < 400; ++n) longText += "Line " + std::to_string(n) + " see https://x.io/" + std::to_string(n) + "\r\n";
  message.text = longText;
  view.setMessage(message);
  ASSERT_GT(view.plainBlocks().size(), 4);
  QString joined;
  int linkCount = 0;
  for (const auto& value : view.plainBlocks()) {
    const QVariantMap map = value.toMap();
    joined += map["text"].toString() + (map["endsLine"].toBool() ? "\n" : "");
    linkCount += map["links"].toList().size();
  }
  EXPECT_EQ(joined, QString::fromStdString(longText).replace("\r\n", "\n"));
  EXPECT_EQ(linkCount, 400);
  view.setExpanded(false);
  EXPECT_TRUE(view.plainBlocks().isEmpty()) << "let go when collapsed";

  std::vector<QUrl> opened;
  // The opener is shared beyond this view, so it is put back after the loop. The checks up to that
  // point don't end the test early, which would leave a lambda with dangling references behind.
  auto saved = MessageWebRules::linkOpener();
  MessageWebRules::linkOpener() = [&](const QUrl& url) { opened.push_back(url); };
  for (const char* url : {"https://x.io", "mailto:a@b.io", "javascript:alert(1)", "file:///etc/passwd"})
    view.openLink(url);
  MessageWebRules::linkOpener() = saved;
  EXPECT_EQ(opened, (std::vector<QUrl>{QUrl("https://x.io"), QUrl("mailto:a@b.io")}));
}

TEST_F(MessageViewModelTest, HeaderTextsAndAttachmentTiles) {
  MessageDetail message = htmlMessage(9, "<p>x</p>");
  // With no name the address serves as the sender's name, and showsSenderEmail() is false so that
  // it doesn't appear twice.
  message.from = Address{"", "ann@example.com"};
  message.folderRole = FolderRole::drafts;
  message.listUnsubscribe = "<mailto:leave@x.com>";
  // The second attachment is marked inline and gets no tile. Sizes use decimal units: 1,500,000
  // bytes read "1.5 MB".
  message.attachments = {{"2", "report.pdf", "application/pdf", 1'500'000, std::nullopt, false, "base64"},
                         {"3", "logo.png", "image/png", 200, "<logo>", true, "base64"}};
  view.setMessage(message);
  EXPECT_EQ(view.senderName(), "ann@example.com");
  EXPECT_FALSE(view.showsSenderEmail());
  EXPECT_TRUE(view.isDraft());
  EXPECT_TRUE(view.canUnsubscribe());
  EXPECT_EQ(view.collapsedAccessibleName(), "Message from ann@example.com, collapsed");
  const auto tiles = view.attachments();
  ASSERT_EQ(tiles.size(), 1);
  const auto tile = tiles[0].toMap();
  EXPECT_EQ(tile["filename"].toString(), "report.pdf");
  EXPECT_EQ(tile["sizeText"].toString(), "1.5 MB");
  EXPECT_EQ(tile["help"].toString(), "Preview report.pdf. Right-click to open or save it.");
  EXPECT_EQ(tile["accessibleName"].toString(), "Attachment report.pdf");

  // Opening in demo mode or without an engine explains itself.
  view.openAttachment("2", "save");
  // An assertion rather than an expectation, because the next line dereferences the toast.
  ASSERT_TRUE(model->toast());
  EXPECT_EQ(model->toast()->message, "This is sample mail, so there's no real file behind that attachment.");
}

}  // namespace
}  // namespace quillmere

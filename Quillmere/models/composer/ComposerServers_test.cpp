// The composer against the test Dovecot and SMTP servers, in real time:
// typing in a reply stores its draft after the pause, and the engine uploads
// it to the account's Drafts folder; a formatted message with attachments
// arrives whole.
#include <gmime/gmime.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>

#include <QTextDocument>

#include "models/app/AppModel.h"
#include "models/composer/ComposerHost.h"
#include "models/composer/ComposerView.h"
#include "models/testing/ServerAccountTesting.h"
#include "net/imap/ImapClient.h"
#include "tests/support/Dovecot.h"
#include "tests/support/SmtpServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using testing::Dovecot;
using testing::SmtpServer;
using testing::waitUntil;

// Follows one reply the whole way: the conversation is synced from the server, the typed text is
// stored locally after the pause, and the engine then uploads it. Each stage is waited for before
// the next begins, as the work happens in the background.
TEST(ComposerServers, TypingInAReplyReachesTheServersDrafts) {
  testing::useTestServers();
  Dovecot dovecot;
  testing::ScopedHome home;
  // The second argument is the SMTP port, as the test further down shows; nothing is sent here, so
  // no SMTP server runs and 1 merely fills the place.
  testing::storeAccount(home.home() / "data", testing::aliceAccount(dovecot.imapsPort(), 1));
  AppModel model(testing::serverModelOptions(home.home() / "data"));
  model.setInboxSplit(InboxSplit::all);
  dovecot.seed("alice", "INBOX", {Dovecot::sampleMessage(8802, "Lunch on Friday?")});
  ASSERT_TRUE(waitUntil([&] { return !model.accounts().empty(); }, 30s));
  model.engine()->nudge("acct", true);
  // Searches anew on each call, since an iterator kept across a wait could be invalid once the
  // list of threads has changed.
  auto shown = [&] {
    return std::find_if(model.threads().begin(), model.threads().end(),
                        [](const ThreadSummary& thread) { return thread.subject == "Message 8802"; });
  };
  ASSERT_TRUE(waitUntil([&] { return shown() != model.threads().end(); }, 60s));
  model.setSelectedThreadID(shown()->id());
  ASSERT_TRUE(waitUntil([&] { return model.messages().size() == 1; }, 30s));

  model.reply(false);
  ComposerView* view = ComposerHost::of(&model)->composer();
  ASSERT_TRUE(view);
  EXPECT_EQ(ComposerHost::of(&model)->style(), "docked");
  // The body a fresh reply starts with. setBody() replaces the whole text, so each typed stage
  // below has to carry it along.
  const QString signature = view->body();
  for (const char* typed : {"S", "Su", "Sure", "Sure, noon works."}) view->setBody(QString::fromUtf8(typed) + signature);
  // draftID stays empty until the draft has been stored, which makes it the sign that automatic
  // saving ran without any explicit call to save.
  ASSERT_TRUE(waitUntil([&] { return view->draft().draftID.has_value(); }, 10s)) << "stored after the pause";

  // A connection of the test's own asks the server directly, so the result doesn't rest on what
  // the model believes it has uploaded.
  imap::ConnectionSettings settings;
  settings.host = Dovecot::kHost;
  settings.port = dovecot.imapsPort();
  imap::ImapClient client(settings);
  client.connect();
  client.login("alice", "alice-password");
  auto uploaded = [&] {
    // Selected again in each round so that newly arrived messages are seen. EXAMINE opens a folder
    // read-only, so the polling leaves it unchanged.
    client.examine("Drafts");
    for (const auto& summary : client.fetchFromUID(1, imap::FetchItems::headers()))
      if (summary.envelope && summary.envelope->subject == "Re: Message 8802") return true;
    return false;
  };
  // EXPECT and not ASSERT, so that the composer below is closed even when the upload doesn't
  // arrive.
  EXPECT_TRUE(waitUntil(uploaded, 30s));
  model.setComposer(std::nullopt);
}

// The decoded parts of a message, "type/subtype" and content, in order.
std::vector<std::pair<std::string, std::string>> partsOf(const std::string& bytes) {
  std::vector<std::pair<std::string, std::string>> parts;
  GMimeStream* stream = g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size());
  GMimeParser* parser = g_mime_parser_new_with_stream(stream);
  GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
  // The parser holds its own reference to the stream, and the message keeps what it needs of the
  // content, so both can be released before the parts are read.
  g_object_unref(parser);
  g_object_unref(stream);
  // Bytes that can't be parsed give an empty list, which the caller's lookup turns into
  // "(missing)".
  if (!message) return parts;
  g_mime_message_foreach(
      message,
      [](GMimeObject*, GMimeObject* part, gpointer data) {
        // The walk also visits the multipart containers, which have no content of their own; only
        // the leaf parts are collected.
        if (!GMIME_IS_PART(part)) return;
        char* type = g_mime_content_type_get_mime_type(g_mime_object_get_content_type(part));
        GMimeStream* out = g_mime_stream_mem_new();
        g_mime_data_wrapper_write_to_stream(g_mime_part_get_content(GMIME_PART(part)), out);
        GByteArray* content = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out));
        // The byte array belongs to the stream, so it is copied before the stream is released. The
        // explicit length keeps zero bytes, at which a C string would end.
        static_cast<std::vector<std::pair<std::string, std::string>>*>(data)->emplace_back(
            type, std::string(reinterpret_cast<const char*>(content->data), content->len));
        g_free(type);
        g_object_unref(out);
      },
      &parts);
  g_object_unref(message);
  return parts;
}

TEST(ComposerServers, ABoldMessageWithTwoAttachmentsArrivesWhole) {
  testing::useTestServers();
  Dovecot dovecot;
  SmtpServer smtp(testing::aliceSmtpOptions());
  testing::ScopedHome home;
  testing::storeAccount(home.home() / "data", testing::aliceAccount(dovecot.imapsPort(), smtp.port()));
  AppModel model(testing::serverModelOptions(home.home() / "data"));
  ASSERT_TRUE(waitUntil([&] { return !model.accounts().empty(); }, 30s));
  model.setUndoSendDelay(0.5);

  // Every byte value, and a picture-sized file.
  std::string everyByte, picture(300'000, '\0');
  for (int i = 0; i < 256; ++i) everyByte.push_back(static_cast<char>(i));
  // 7919 is odd, so the values run through all 256 bytes before they repeat: 0, 239, 222 and so
  // on. Lost or swapped pieces would therefore show up in the comparison.
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<char>((i * 7919) % 256);
  // The stream is a temporary: it is flushed and closed at the end of the statement, so the file
  // is complete before it is attached.
  std::ofstream(home.home() / "bytes.bin", std::ios::binary) << everyByte;
  std::ofstream(home.home() / "photo.jpg", std::ios::binary) << picture;

  model.newMessage();
  ComposerView* view = ComposerHost::of(&model)->composer();
  ASSERT_TRUE(view);
  QTextDocument document;
  // The editor formats a text document, which the test provides itself. It is a local declared
  // after the model and so destroyed before it, which is why it is detached again once the message
  // is on its way.
  view->editor()->setDocument(&document);
  view->setTo(QStringLiteral("Bob <bob@example.org>"));
  view->setSubject(QStringLiteral("Bold with files"));
  view->setBody(QStringLiteral("Read this first."));
  // Positions 0 to 4 cover "Read", the word expected between the bold tags below.
  view->editor()->select(0, 4);
  view->editor()->toggleBold();
  view->attachPaths({home.home() / "bytes.bin", home.home() / "photo.jpg"});
  ASSERT_EQ(view->attachmentCount(), 2);
  view->send();
  view->editor()->setDocument(nullptr);

  std::optional<SmtpServer::Received> arrived;
  ASSERT_TRUE(waitUntil(
      [&] {
        for (const auto& message : smtp.received())
          if (message.data.find("Subject: Bold with files") != std::string::npos) arrived = message;
        return arrived.has_value();
      },
      60s));
  auto parts = partsOf(arrived->data);
  // Returns the first part of a type. The "(missing)" makes a failed comparison tell an absent
  // part from one with wrong content.
  auto find = [&](const std::string& type) {
    auto it = std::find_if(parts.begin(), parts.end(), [&](const auto& part) { return part.first == type; });
    return it == parts.end() ? std::string("(missing)") : it->second;
  };
  EXPECT_NE(find("text/plain").find("Read this first."), std::string::npos);
  EXPECT_NE(find("text/html").find("<b>Read</b> this first."), std::string::npos) << find("text/html");
  EXPECT_EQ(find("application/octet-stream"), everyByte);
  EXPECT_EQ(find("image/jpeg"), picture);

  // "In 1 hour" queues the next message for an hour from the click.
  model.newMessage();
  view = ComposerHost::of(&model)->composer();
  ASSERT_TRUE(view);
  view->setTo(QStringLiteral("bob@example.org"));
  // The clock moves on during the call, so the exact moment of the click isn't known. Reading it
  // before and after gives the bounds between which the sending time, less its 3600 seconds, must
  // lie.
  const Date before = model.now();
  view->sendLater(QStringLiteral("inAnHour"));
  const Date after = model.now();
  auto outbox = model.store()->outbox();
  // The first message had a subject and this one was given none, so the empty subject picks it out
  // even if the first is still in the outbox.
  auto later = std::find_if(outbox.begin(), outbox.end(),
                            [](const OutboxItem& item) { return item.message.subject.empty(); });
  ASSERT_NE(later, outbox.end());
  EXPECT_GE(later->sendAt, before.adding(3600));
  EXPECT_LE(later->sendAt, after.adding(3600));
  EXPECT_EQ(later->message.scheduledFor, later->sendAt);
}

}  // namespace
}  // namespace quillmere

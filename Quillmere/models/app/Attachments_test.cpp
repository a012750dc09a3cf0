// Inline images and attachments against the test Dovecot: what the reader
// gets for "cid:" images, and the files written to preview, open and save.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "base/Base64.h"
#include "models/app/AppModel.h"
#include "models/base/Background.h"
#include "platform/Keychain.h"
#include "platform/Paths.h"
#include "store/Store.h"
#include "tests/support/Dovecot.h"
#include "tests/support/FileModes.h"
#include "tests/support/KeyringSession.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestCA.h"
#include "tests/support/qt/FakeDesktop.h"
#include "tests/support/qt/ManualTimers.h"
#include "tests/support/qt/QtWait.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using testing::Dovecot;
using testing::waitUntil;

namespace fs = std::filesystem;

const std::string kLogo = "\x89PNG logo bytes";
const std::string kShout = "GIF89a shout";
const std::string kReport = "%PDF-1.4 quarterly report";
const std::string kNotes = "Bring the slides.\n";

// Builds one base64 part for the boundary "b". Each line in `headers` must end in CRLF, because
// the encoding header is appended directly and the blank line after it ends the headers.
std::string part(const std::string& headers, const std::string& bytes) {
  return "--b\r\n" + headers + "Content-Transfer-Encoding: base64\r\n\r\n" + base64Encoded(std::string_view(bytes)) +
         "\r\n";
}

// An HTML body that refers to two images, followed by four parts: logo, shout, report and notes.
// The fixture waits for exactly those four. The second reference is written "CID:" and its part's
// id has spaces inside the brackets, so the key has to be trimmed to match.
std::string messageWithParts() {
  return "From: Shop <news@shop.example>\r\nTo: alice@example.com\r\nSubject: Pictures\r\n"
         "Message-ID: <pictures-1@shop.example>\r\nDate: Mon, 14 Dec 2026 09:00:00 +0000\r\n"
         "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
         "--b\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
         "<p><img src=\"cid:logo@shop\"><img src=\"CID:shout@shop\"></p>\r\n" +
         part("Content-Type: image/png\r\nContent-ID: <logo@shop>\r\nContent-Disposition: inline\r\n", kLogo) +
         part("Content-Type: image/gif\r\nContent-ID: < shout@shop >\r\n", kShout) +
         part("Content-Type: application/pdf; name=\"report.pdf\"\r\nContent-Disposition: attachment; "
              "filename=\"report.pdf\"\r\n",
              kReport) +
         part("Content-Type: text/plain; name=\"notes.txt\"\r\nContent-Disposition: attachment; "
              "filename=\"notes.txt\"\r\n",
              kNotes) +
         "--b--\r\n";
}

// Read in binary and whole. A file that can't be opened gives an empty string, so comparing with
// the expected bytes also proves that the file exists.
std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Runs a whole AppModel against a mail server holding one message. SetUp prepares the runtime
// folder, server, account and password before it makes the model, then waits until the message is
// stored with its parts. Tests work from the copy kept in `message`, often changing a part's
// fields before passing it on.
class AppModelAttachments : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testing::TestCA::shared().trust();
    testing::KeyringSession::shared();
  }

  void SetUp() override {
    // Kept as a string, because the pointer from getenv may not survive the setenv below. Absent
    // means the variable was unset, and TearDown then unsets it again.
    savedRuntime = std::getenv("XDG_RUNTIME_DIR") ? std::optional<std::string>(std::getenv("XDG_RUNTIME_DIR")) : std::nullopt;
    fs::create_directory(home.home() / "run");
    // The XDG rules want the runtime directory to be accessible to its owner only.
    fs::permissions(home.home() / "run", fs::perms(0700));
    ::setenv("XDG_RUNTIME_DIR", (home.home() / "run").c_str(), 1);

    // Started before the account is saved, since the account needs the port the server listens on.
    server = std::make_unique<Dovecot>(Dovecot::Options{});
    server->seed("alice", "INBOX", {messageWithParts()});
    {
      // The block destroys this store before the model is made on the same data directory.
      Store store(home.home() / "data" / "mail.sqlite");
      store.saveAccount(Account::make("acct", "Alice", "alice@example.com", "Alice", Provider::imap, 0, Dovecot::kHost,
                                      server->imapsPort(), ConnectionSecurity::tls, Dovecot::kHost, 465,
                                      ConnectionSecurity::tls, "alice", AuthKind::password, ""));
      // Stored under the account's id, "acct", the same one the account above is saved with.
      Keychain::setPassword("alice-password", "acct");
    }
    AppModel::Options options;
    options.directory = home.home() / "data";
    options.timers = timers;
    options.clock = timers->clock();
    options.desktop = desktop;
    model = std::make_unique<AppModel>(options);
    model->setInboxSplit(InboxSplit::all);
    ASSERT_TRUE(waitUntil([&] { return loaded(); }, 60s));
  }

  void TearDown() override {
    // The order matters: the model goes first, then its background jobs finish, and only then does
    // the environment change, so no job sees a different runtime folder halfway through.
    model.reset();
    EXPECT_TRUE(Background::waitUntilIdle(30s));
    if (savedRuntime) ::setenv("XDG_RUNTIME_DIR", savedRuntime->c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
  }

  // The stored message, once its body and parts are in.
  bool loaded() {
    // Called again and again by waitUntil. A round that finds the thread without its complete
    // message asks the engine for the body and returns false, so a later round can find it.
    for (const auto& thread : model->threads()) {
      if (thread.subject != "Pictures") continue;
      for (auto& stored : model->store()->messages("acct", thread.threadKey, false)) {
        if (stored.isBodyLoaded && stored.attachments.size() == 4) {
          message = stored;
          return true;
        }
      }
      model->engine()->loadBody("acct", model->store()->messages("acct", thread.threadKey, false).front().id);
    }
    return false;
  }
  // Finds a part by its exact file name or by text within its content id, so "logo@shop" matches
  // "<logo@shop>". Without a match the test is marked as failed but goes on with an empty part.
  AttachmentInfo attachment(const std::string& name) {
    for (const auto& part : message.attachments)
      if (part.filename == name || (part.contentID && part.contentID->find(name) != std::string::npos)) return part;
    ADD_FAILURE() << "no part " << name;
    return {};
  }
  // Turns the callback into a return value. It works for both paths: a cached answer is there
  // before the wait begins, a fetched one arrives during it. A timeout fails the test and gives an
  // empty map.
  AppModel::InlineImages resolve(const MessageDetail& detail) {
    std::optional<AppModel::InlineImages> answer;
    model->inlineImages(detail, [&](AppModel::InlineImages images) { answer = std::move(images); });
    EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }, 30s));
    return answer.value_or(AppModel::InlineImages{});
  }
  std::string shown() { return model->toast() ? model->toast()->message : ""; }
  // Opens the attachment and waits for a toast or a desktop call.
  void openAndWait(const AttachmentInfo& part, AppModel::AttachmentOpenMode mode) {
    // A toast left from an earlier step would end the wait at once, so it is removed first. The
    // count and path below are taken before opening for the same reason: only a change from them
    // ends the wait.
    model->dismissToast();
    const size_t before = desktop->openedFiles.size();
    const auto look = model->quickLookURL();
    model->openAttachment(part, message, mode);
    EXPECT_TRUE(waitUntil(
        [&] { return model->toast() || desktop->openedFiles.size() > before || model->quickLookURL() != look; }, 30s));
  }

  // Declared first and so destroyed last, after the members that may use the folder.
  testing::ScopedHome home;
  std::optional<std::string> savedRuntime;
  std::unique_ptr<Dovecot> server;
  std::shared_ptr<testing::ManualTimers> timers = std::make_shared<testing::ManualTimers>(Date::fromUnix(1'790'000'000));
  // Shared with the model, so tests can set how it answers and read the calls it received.
  std::shared_ptr<testing::FakeDesktop> desktop = std::make_shared<testing::FakeDesktop>();
  std::unique_ptr<AppModel> model;
  MessageDetail message;
};

TEST_F(AppModelAttachments, InlineImagesBecomeDataURLsCachedWithTheirGaps) {
  MessageDetail detail = message;
  AttachmentInfo logo = attachment("logo@shop"), shout = attachment("shout@shop");
  logo.size = Attachments::kMaxInlineImageSize;  // the largest fetched
  shout.mimeType = "image/GIF";  // only "image/" must be lower-case
  // These copies still point at the logo's section and differ only in what is changed below, so
  // each one tests a single rule; `report` is the PDF part.
  AttachmentInfo tooBig = logo, capital = logo, missing = logo, quoted = logo, report = attachment("report.pdf");
  tooBig.contentID = "<big@shop>";
  // One byte over the limit, 8,000,000, so it is left out.
  tooBig.size = Attachments::kMaxInlineImageSize + 1;
  capital.contentID = "<capital@shop>";
  // The capital letter alone keeps this one out, as the "image/" prefix is matched exactly.
  capital.mimeType = "Image/png";
  missing.contentID = "<missing@shop>";
  // The message has no such section, so the fetch fails. The others must still arrive.
  missing.section = "9";
  quoted.contentID = "<quoted@shop>";
  // The type is cut at the quote, leaving "image/png", so this image is kept under its own key.
  quoted.mimeType = "image/png\" onerror=\"alert(1)";
  report.contentID = "<report@shop>";  // not an image
  detail.attachments = {logo, shout, tooBig, capital, missing, quoted, report};

  // Three of the seven remain; the oversized, capitalised, failing and PDF parts are absent.
  const AppModel::InlineImages expected = {
      {"logo@shop", "data:image/png;base64," + base64Encoded(std::string_view(kLogo))},
      {"shout@shop", "data:image/GIF;base64," + base64Encoded(std::string_view(kShout))},
      {"quoted@shop", "data:image/png;base64," + base64Encoded(std::string_view(kLogo))},
  };
  EXPECT_EQ(resolve(detail), expected);

  // Cached by message, gap included: nothing is fetched again.
  detail.attachments.clear();
  // With no attachments left to fetch, only the cache can give the same answer.
  EXPECT_EQ(resolve(detail), expected);
}

TEST_F(AppModelAttachments, SavingPicksAFreeNameAndShowsItInTheFolder) {
  const fs::path downloads = Paths::downloads();
  fs::create_directories(downloads);
  // With these two names taken, the next free one is "report 3.pdf".
  std::ofstream(downloads / "report.pdf") << "older";
  std::ofstream(downloads / "report 2.pdf") << "older";

  openAndWait(attachment("report.pdf"), AppModel::AttachmentOpenMode::saveToDownloads);
  EXPECT_EQ(shown(), "Saved report 3.pdf to Downloads");
  EXPECT_EQ(model->toast()->symbol, "arrow.down.circle.fill");
  EXPECT_EQ(model->toast()->tone, Tone::success);
  EXPECT_EQ(model->toast()->actionTitle, "Show");
  EXPECT_EQ(contents(downloads / "report 3.pdf"), kReport);
  EXPECT_EQ(testing::fileMode(downloads / "report 3.pdf"), 0600);
  // Runs the toast's "Show" action, which should name the saved file and not one of the older two.
  model->runToastAction();
  EXPECT_EQ(desktop->shownInFolder, std::vector<fs::path>{downloads / "report 3.pdf"});

  // Names from strangers land inside the folder under a safe name.
  const std::string hostileNames[] = {"../../x", "", "..", std::string("a\x01/b\0c.txt", 10), std::string(400, 'n') + ".txt"};
  for (const std::string& name : hostileNames) {
    // Only the file name changes. The section stays that of notes.txt, so the download succeeds
    // and the name alone is tested.
    AttachmentInfo hostile = attachment("notes.txt");
    hostile.filename = name;
    openAndWait(hostile, AppModel::AttachmentOpenMode::saveToDownloads);
    ASSERT_TRUE(shown().starts_with("Saved ")) << shown();
  }
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(downloads)) names.insert(entry.path().filename().string());
  // Slashes become dashes and the leading dots go, so "../../x" turns into "-..-x".
  EXPECT_TRUE(names.count("-..-x"));
  // Both the empty name and ".." fall back to "attachment"; the second one saved finds it taken
  // and gets the number 2.
  EXPECT_TRUE(names.count("attachment"));
  EXPECT_TRUE(names.count("attachment 2"));
  // The control character and the NUL become underscores and the slash a dash. The name is built
  // with an explicit length of 10, as the NUL would otherwise end it.
  EXPECT_TRUE(names.count("a_-b_c.txt"));
  // 400 letters are cut to 251, which with the four of ".txt" makes 255, the usual limit for a
  // file name. The extension survives the cut.
  EXPECT_TRUE(names.count(std::string(251, 'n') + ".txt"));
  EXPECT_FALSE(fs::exists(home.home() / "x"));
}

TEST_F(AppModelAttachments, OpeningAndPreviewingWriteIntoTheMessagesPrivateFolder) {
  // The folder name carries the message's row id, which keeps the files of different messages
  // apart.
  const fs::path folder = home.home() / "run/Quillmere" / ("Quillmere-" + std::to_string(message.id));
  openAndWait(attachment("report.pdf"), AppModel::AttachmentOpenMode::open);
  ASSERT_EQ(desktop->openedFiles, std::vector<fs::path>{folder / "report.pdf"});
  EXPECT_EQ(contents(folder / "report.pdf"), kReport);
  EXPECT_EQ(testing::fileMode(folder), 0700);
  EXPECT_EQ(testing::fileMode(folder / "report.pdf"), 0600);
  // A successful open is silent.
  EXPECT_EQ(model->toast(), std::nullopt);

  // Text previews in the window; a PDF it cannot show opens instead.
  openAndWait(attachment("notes.txt"), AppModel::AttachmentOpenMode::quickLook);
  EXPECT_EQ(model->quickLookURL(), folder / "notes.txt");
  EXPECT_EQ(model->quickLookURLValue().toLocalFile().toStdString(), (folder / "notes.txt").string());
  openAndWait(attachment("report.pdf"), AppModel::AttachmentOpenMode::quickLook);
  // One from the explicit open above and one from this preview request, which was passed on to the
  // desktop.
  EXPECT_EQ(desktop->openedFiles.size(), 2u);

  // A second file of the same name replaces the first.
  AttachmentInfo other = attachment("report.pdf");
  // The PDF's bytes under the text file's name, so the content tells which of the two files is on
  // disk.
  other.filename = "notes.txt";
  // The path will be the same as before. Without clearing it, setting it again would change
  // nothing and openAndWait would run into its timeout.
  model->setQuickLookURL(std::nullopt);
  openAndWait(other, AppModel::AttachmentOpenMode::quickLook);
  EXPECT_EQ(contents(folder / "notes.txt"), kReport);
}

// A file no application opens, asked to open or previewed where the
// preview cannot show it, says so and offers to save it instead.
TEST_F(AppModelAttachments, AFileNoApplicationOpensIsOfferedForSaving) {
  // Makes the desktop refuse each file, which is what leads to the offer.
  desktop->opensFiles = false;
  const fs::path downloads = Paths::downloads();
  for (auto mode : {AppModel::AttachmentOpenMode::open, AppModel::AttachmentOpenMode::quickLook}) {
    SCOPED_TRACE(static_cast<int>(mode));
    // Otherwise the first round's file would still be there and the second would be saved as
    // "report 2.pdf".
    fs::remove_all(downloads);
    openAndWait(attachment("report.pdf"), mode);
    EXPECT_EQ(shown(), "Couldn't open report.pdf: no application on this computer opens it.");
    ASSERT_TRUE(model->toast());
    EXPECT_EQ(model->toast()->tone, Tone::danger);
    EXPECT_EQ(model->toast()->actionTitle, "Save to Downloads");
    // The action downloads the part again in the background, so its result has to be waited for.
    // The success toast then takes the place of the offer.
    model->runToastAction();
    EXPECT_TRUE(waitUntil([&] { return shown() == "Saved report.pdf to Downloads"; }, 30s)) << shown();
    EXPECT_EQ(contents(downloads / "report.pdf"), kReport);
  }
}

TEST_F(AppModelAttachments, FailuresAreToastsAndPlantedFoldersAreRefused) {
  AttachmentInfo missing = attachment("report.pdf");
  // No part has this section, so the failure comes from the fetch, before any file is written.
  missing.section = "9";
  openAndWait(missing, AppModel::AttachmentOpenMode::open);
  EXPECT_EQ(shown(), "Couldn't download report.pdf. Check your connection and try again.");
  EXPECT_EQ(model->toast()->tone, Tone::danger);

  // Someone made the message's folder first: it is not used.
  const fs::path folder = home.home() / "run/Quillmere" / ("Quillmere-" + std::to_string(message.id));
  fs::create_directories(folder);
  // A folder open to everyone doesn't meet the private mode 0700, so writing into it is refused.
  fs::permissions(folder, fs::perms(0777));
  openAndWait(attachment("report.pdf"), AppModel::AttachmentOpenMode::open);
  // Same text as for a failed fetch, though here the download worked and the write was refused.
  EXPECT_EQ(shown(), "Couldn't download report.pdf. Check your connection and try again.");
  // Neither attempt got as far as the desktop.
  EXPECT_TRUE(desktop->openedFiles.empty());
  EXPECT_FALSE(fs::exists(folder / "report.pdf"));
}

}  // namespace
}  // namespace quillmere

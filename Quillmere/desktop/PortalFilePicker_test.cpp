/*
 * Runs the picker against a fake file chooser on a private bus, with separate client and server
 * connections in one process. A test sets the fake's response, uris and otherHandle, asks for
 * files, and lets the event loop turn until the answer arrives. The fake keeps the arguments it
 * received, so a test can check both what went out and what came back.
 */
#include "desktop/PortalFilePicker.h"

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QTimer>

#include "desktop/PortalRequest.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/qt/QtWait.h"

namespace quillmere {
namespace {

// The answer of one chooser: its response code and the local files.
struct Answer {
  // Starts outside the portal's codes 0 to 2, so an answer that was never filled in cannot pass
  // for a success.
  uint response = 99;
  std::vector<std::filesystem::path> files;
};

// Serves the portal's file chooser on the private bus and answers each
// OpenFile as the test says, by a Response signal on the request object.
class FakeFileChooser : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")

 public:
  explicit FakeFileChooser(QDBusConnection bus) : bus_(bus) {}

  uint response = 0;
  QStringList uris;
  bool otherHandle = false;  // as older portals: a request path of its own choosing

  // The arguments of the latest OpenFile call, overwritten by the next one.
  QString parentWindow;
  QString title;
  QVariantMap options;

 public Q_SLOTS:
  // The slot's name and parameter types form the D-Bus method that callers see, so changing either
  // changes the fake's interface.
  QDBusObjectPath OpenFile(const QString& parent, const QString& title, const QVariantMap& options) {
    parentWindow = parent;
    this->title = title;
    this->options = options;
    // message() describes the call only while the slot runs, so the path is worked out here and
    // not in the timer. A caller ":1.7" with token "quillmere5" gets a path ending in
    // "1_7/quillmere5", the one PortalRequest predicts.
    QString sender = message().service().mid(1).replace('.', '_');
    QString path = "/org/freedesktop/portal/desktop/request/" + sender + "/" +
                   (otherHandle ? QString("chosen") : options.value("handle_token").toString());
    // The signal waits for the event loop, so the reply with the path goes out first. With a path
    // of the fake's own, the client learns it only from that reply, and the 100 ms leave it time
    // to start listening there.
    QTimer::singleShot(otherHandle ? 100 : 0, this, [this, path] {
      QDBusMessage signal = QDBusMessage::createSignal(path, "org.freedesktop.portal.Request", "Response");
      signal << response << QVariantMap{{"uris", uris}};
      bus_.send(signal);
    });
    return QDBusObjectPath(path);
  }

 private:
  QDBusConnection bus_;
};

// Members are built in this order: the connections need the bus's address, and the chooser needs
// the server connection.
struct PortalFilePickerTest : ::testing::Test {
  testing::PrivateBus bus;
  QDBusConnection server = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "chooser-server");
  QDBusConnection client = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "chooser-client");
  FakeFileChooser chooser{server};

  void SetUp() override {
    ASSERT_TRUE(server.isConnected());
    ASSERT_TRUE(server.registerObject("/org/freedesktop/portal/desktop", &chooser, QDBusConnection::ExportAllSlots));
    // The service name is taken last, so whoever finds the service also finds its object.
    ASSERT_TRUE(server.registerService("org.freedesktop.portal.Desktop"));
  }
  void TearDown() override {
    // Qt keeps connections by name, and connectToBus hands back an existing one. Without this the
    // next test would get a connection to the bus of the previous test.
    QDBusConnection::disconnectFromBus("chooser-server");
    QDBusConnection::disconnectFromBus("chooser-client");
  }

  // Asks once for model files and waits for the one answer.
  Answer choose(PortalFilePicker& picker) {
    int answers = 0;
    Answer answer;
    picker.openFiles("Choose a model file: a.gguf, b.gguf", "GGUF", {"*.gguf", "*.GGUF"},
                     [&](uint response, std::vector<std::filesystem::path> files) {
                       ++answers;
                       answer = {response, std::move(files)};
                     });
    EXPECT_TRUE(testing::waitUntil([&] { return answers > 0; }));
    // Keeps the loop turning after the first answer, so that a wrongly repeated one would be
    // counted below.
    testing::processEventsFor(std::chrono::milliseconds(100));
    EXPECT_EQ(answers, 1);
    return answer;
  }
};

TEST_F(PortalFilePickerTest, AsksForSeveralModelFilesAndGivesTheLocalOnes) {
  // Two of the three are local: the https one must be dropped, and "%20" must come back as a
  // space.
  chooser.uris = {"file:///home/me/Models/a.gguf", "file:///tmp/with%20space/B.GGUF", "https://example.com/c.gguf"};
  PortalFilePicker picker(client);
  picker.setParentWindow("x11:1a");
  const Answer answer = choose(picker);
  EXPECT_EQ(answer.response, 0u);
  EXPECT_EQ(answer.files, std::vector<std::filesystem::path>({"/home/me/Models/a.gguf", "/tmp/with space/B.GGUF"}));

  EXPECT_EQ(chooser.parentWindow, "x11:1a");
  EXPECT_EQ(chooser.title, "Choose a model file: a.gguf, b.gguf");
  EXPECT_TRUE(chooser.options.value("multiple").toBool());
  EXPECT_TRUE(chooser.options.value("modal").toBool());
  // The filters arrive as a QDBusArgument still to be read, and the reads must follow the
  // signature level by level: array, structure, name, then the array of rules.
  const auto filters = chooser.options.value("filters").value<QDBusArgument>();
  EXPECT_EQ(filters.currentSignature(), "a(sa(us))");
  QString name;
  QList<std::pair<uint, QString>> rules;
  filters.beginArray();
  filters.beginStructure();
  filters >> name;
  filters.beginArray();
  while (!filters.atEnd()) {
    std::pair<uint, QString> rule;
    filters.beginStructure();
    filters >> rule.first >> rule.second;
    filters.endStructure();
    rules << rule;
  }
  // Each level left open would leak its reader.
  filters.endArray();
  filters.endStructure();
  filters.endArray();
  EXPECT_EQ(name, "GGUF");
  EXPECT_EQ(rules, (QList<std::pair<uint, QString>>{{0u, "*.gguf"}, {0u, "*.GGUF"}}));
}

// One picker serves both rounds, which also shows that a finished request does not hinder the
// next.
TEST_F(PortalFilePickerTest, CancelledOrFailedChoicesGiveNoFiles) {
  chooser.uris = {};
  PortalFilePicker picker(client);
  for (uint response : {1u, 2u}) {
    chooser.response = response;
    const Answer answer = choose(picker);
    EXPECT_EQ(answer.response, response);
    EXPECT_TRUE(answer.files.empty());
  }
}

TEST_F(PortalFilePickerTest, AnyFileWithoutPatterns) {
  PortalFilePicker picker(client);
  int answers = 0;
  picker.openFiles("Attach files", "", {}, [&](uint, std::vector<std::filesystem::path>) { ++answers; });
  ASSERT_TRUE(testing::waitUntil([&] { return answers > 0; }));
  EXPECT_TRUE(chooser.options.value("multiple").toBool());
  EXPECT_FALSE(chooser.options.contains("filters"));
}

// The fake's path ends in "chosen" instead of the token, so the answer arrives only if the request
// also listens at the path in the reply.
TEST_F(PortalFilePickerTest, FollowsTheRequestAnOlderPortalNames) {
  chooser.otherHandle = true;
  chooser.uris = {"file:///home/me/a.gguf"};
  PortalFilePicker picker(client);
  EXPECT_EQ(choose(picker).files, std::vector<std::filesystem::path>({"/home/me/a.gguf"}));
}

TEST_F(PortalFilePickerTest, ADeletedPickerAnswersNothing) {
  chooser.otherHandle = true;  // the answer comes late
  int answers = 0;
  {
    PortalFilePicker picker(client);
    picker.openFiles("Choose", "", {}, [&](uint, std::vector<std::filesystem::path>) { ++answers; });
    // Lets the call reach the fake, yet ends well before its signal at 100 ms. The 300 ms after
    // the picker is gone then cover the moment the signal is sent.
    testing::processEventsFor(std::chrono::milliseconds(20));
  }
  testing::processEventsFor(std::chrono::milliseconds(300));
  EXPECT_EQ(answers, 0);
}

// Does without the fixture, since that would register the portal's service name; here no one on
// the bus owns it.
TEST(PortalFilePicker, WithoutAPortalTheAnswerIsAFailure) {
  testing::PrivateBus bus;
  {
    QDBusConnection client = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "no-chooser");
    PortalFilePicker picker(client);
    int answers = 0;
    uint answered = 0;
    picker.openFiles("Choose", "", {}, [&](uint response, std::vector<std::filesystem::path>) {
      ++answers;
      answered = response;
    });
    ASSERT_TRUE(testing::waitUntil([&] { return answers > 0; }));
    // Not a cancel: the caller shows a chooser of its own instead.
    EXPECT_EQ(answered, PortalRequest::kOther);
  }
  // The scope above has ended, so the picker and the local connection are gone before the name is
  // released.
  QDBusConnection::disconnectFromBus("no-chooser");
}

}  // namespace
}  // namespace quillmere

#include "PortalFilePicker_test.moc"

// Triage over a real application model: the bar's progress and count, the
// done view's texts, and the single keys' operations with their Undo.
#include <gtest/gtest.h>

#include <Qt>

#include "models/reader/TriageKeys.h"
#include "models/reader/TriageModel.h"
#include "models/testing/AppModelFixture.h"

namespace quillmere {
namespace {

using testing::AppModelFixture;
using testing::waitUntil;

class TriageTest : public AppModelFixture {
 protected:
  void SetUp() override {
    AppModelFixture::SetUp();
    triage.setApp(model.get());
  }
  // `count` unread conversations "t0"... in list order, newest first.
  std::vector<std::int64_t> conversations(int count) {
    std::vector<std::int64_t> rows;
    for (int i = 0; i < count; ++i) rows.push_back(message(inbox, "t" + std::to_string(i), {.date = kNow - 60 - i}));
    EXPECT_TRUE(reloadAndWait(static_cast<size_t>(count)));
    return rows;
  }
  bool press(const QString& text, int key = 0) { return TriageKeys::handle(*model, key, text); }
  // Presses the key and waits until the list has one conversation less.
  bool pressAndWait(const QString& text) {
    size_t before = model->threads().size();
    return press(text) && waitUntil([&] { return model->threads().size() + 1 == before; });
  }
  std::string open() const { return model->openThread() ? model->openThread()->threadKey : ""; }

  TriageModel triage;
};

// The list's rows stop at its limit (300): triage counts the whole list,
// and the count goes down as conversations leave it.
TEST_F(TriageTest, ALongListCountsEveryConversationLeft) {
  constexpr int kLong = AppModel::kListPage + 10;
  std::vector<IncomingHeader> headers;
  for (int i = 0; i < kLong; ++i)
    headers.push_back(testing::makeHeader(static_cast<std::uint32_t>(i + 1), "<long" + std::to_string(i) + "@test>",
                                          "anna@example.org", kNow - 60 - i));
  store().insertHeaders(headers, "acct", inbox);
  ASSERT_TRUE(reloadAndWait(AppModel::kListPage));

  // The rows at once; the whole list's count, for the start as for what is
  // left, comes from a worker.
  model->startTriage();
  EXPECT_EQ(model->triageStartCount(), AppModel::kListPage);
  EXPECT_TRUE(waitUntil([&] { return model->triageStartCount() == kLong; }));
  EXPECT_TRUE(waitUntil([&] { return triage.accessibleName() == QStringLiteral("Triage, %1 left").arg(kLong); }));
  ASSERT_TRUE(press("e"));
  EXPECT_TRUE(waitUntil([&] { return triage.left() == kLong - 1; }));
  EXPECT_DOUBLE_EQ(triage.fillWidth(), TriageModel::fillWidth(1.0 / kLong));
  EXPECT_EQ(model->triageStartCount(), kLong);
}

TEST_F(TriageTest, FillAndDoneTextsFollowTheStartCountAndWhatIsLeft) {
  EXPECT_DOUBLE_EQ(triage.fillWidth(), 6);  // no run yet: start count 0
  EXPECT_EQ(triage.doneDetail(), "You went through 0 conversations. Enjoy the quiet.");

  auto rows = conversations(10);
  model->startTriage();
  EXPECT_DOUBLE_EQ(triage.fillWidth(), 6);  // 10 of 10 left: never narrower than a dot
  EXPECT_EQ(triage.accessibleName(), "Triage, 10 left");
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(pressAndWait("e"));
  EXPECT_EQ(triage.left(), 4);
  EXPECT_DOUBLE_EQ(triage.fillWidth(), 0.6 * 88);
  EXPECT_EQ(triage.accessibleName(), "Triage, 4 left");
  EXPECT_EQ(triage.doneTitle(), "Nothing open");
  EXPECT_EQ(triage.doneDetail(), "Press J to keep going, or leave triage.");

  for (int i = 0; i < 4; ++i) ASSERT_TRUE(pressAndWait("E"));
  EXPECT_EQ(triage.left(), 0);
  EXPECT_FALSE(model->openThread());
  EXPECT_DOUBLE_EQ(triage.fillWidth(), 88);
  EXPECT_EQ(triage.doneTitle(), "That's everything");
  EXPECT_EQ(triage.doneDetail(), "You went through 10 conversations. Enjoy the quiet.");
  for (auto row : rows) EXPECT_EQ(folderOf(row), archive);

  triage.done();
  EXPECT_FALSE(model->isTriaging());
}

TEST(TriageTexts, OneConversationIsSingular) {
  struct Case {
    int start;
    const char* detail;
  };
  const Case cases[] = {{1, "You went through 1 conversation. Enjoy the quiet."},
                        {2, "You went through 2 conversations. Enjoy the quiet."},
                        {11, "You went through 11 conversations. Enjoy the quiet."}};
  for (const auto& c : cases) EXPECT_EQ(TriageModel::doneDetail(true, c.start), c.detail);
}

TEST_F(TriageTest, KeysActOnTheConversationOpenWhenTheyArrive) {
  auto rows = conversations(3);
  model->startTriage();
  ASSERT_EQ(open(), "t0");

  // Archive: the next one opens at once, and the toast offers Undo.
  ASSERT_TRUE(press("e"));
  EXPECT_EQ(open(), "t1");
  ASSERT_TRUE(model->toast());
  EXPECT_EQ(model->toast()->message, "Archived");
  EXPECT_EQ(model->toast()->symbol, "archivebox.fill");
  EXPECT_EQ(model->toast()->tone, Tone::success);
  // "z" undoes it and removes the toast.
  ASSERT_TRUE(press("z"));
  EXPECT_FALSE(model->toast());
  EXPECT_EQ(folderOf(rows[0]), inbox);

  ASSERT_TRUE(press("#"));
  EXPECT_EQ(folderOf(rows[1]), trash);
  EXPECT_EQ(model->toast()->message, "Moved to Trash");
  EXPECT_EQ(model->toast()->tone, Tone::danger);
  EXPECT_EQ(open(), "t2");
  ASSERT_TRUE(press("s"));
  ASSERT_TRUE(waitUntil([&] { return model->openThread() && model->openThread()->isStarred; }));
  ASSERT_TRUE(press("k"));
  ASSERT_TRUE(waitUntil([&] { return model->threads().size() == 2; }));

  // Escape leaves; unknown keys are not triage's.
  EXPECT_FALSE(press("x"));
  EXPECT_FALSE(press("1"));
  EXPECT_FALSE(press("", Qt::Key_Left));
  EXPECT_FALSE(press("ee"));
  ASSERT_TRUE(press("", Qt::Key_Escape));
  EXPECT_FALSE(model->isTriaging());
}

TEST_F(TriageTest, KeysWithNothingOpenAreStillConsumed) {
  conversations(2);
  for (const char* key : {"e", "#", "h", "s", "r", "z"}) EXPECT_TRUE(press(key)) << key;
  EXPECT_FALSE(model->toast());
  EXPECT_FALSE(model->hasComposer());
  EXPECT_EQ(model->threads().size(), 2u);
  // "j" and "k" with no selection pick the first conversation.
  ASSERT_TRUE(press("k"));
  EXPECT_EQ(open(), "t0");
}

TEST_F(TriageTest, UndoKeyShowsAToastHeldBackBehindAProtectedOne) {
  Toast sending;
  sending.message = "Sending\u2026";
  model->presentToast(sending, true);
  Toast archived;
  archived.message = "Archived";
  model->offerToast(archived);
  ASSERT_EQ(model->toast()->message, "Sending\u2026");

  ASSERT_TRUE(press("z"));
  ASSERT_TRUE(model->toast());
  EXPECT_EQ(model->toast()->message, "Archived");
  ASSERT_TRUE(press("z"));
  EXPECT_FALSE(model->toast());
}

}  // namespace
}  // namespace quillmere

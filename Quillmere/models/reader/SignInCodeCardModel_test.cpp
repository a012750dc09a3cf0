// The sign-in code card: its look around the 20-minute mark, what a copy
// puts on the clipboard, and when a copy archives the conversation.
#include "models/reader/SignInCodeCardModel.h"

#include <gtest/gtest.h>

#include "models/testing/AppModelFixture.h"

namespace quillmere {
namespace {

using testing::AppModelFixture;
using testing::waitUntil;

TEST(SignInCodeCard, OldFromTwentyMinutesOn) {
  const Date sent{1'000'000};
  struct Case {
    double age;
    bool old;
  };
  // Ages are seconds added to the sent time. The -60 puts the present before the sending, and
  // 1199.9 shows that the age is not rounded up to the limit.
  for (auto c : {Case{-60, false}, Case{0, false}, Case{1199, false}, Case{1199.9, false}, Case{1200, true},
                 Case{86400, true}})
    EXPECT_EQ(SignInCodeCardModel::isOld(sent, sent.adding(c.age)), c.old) << c.age;
}

// Opens conversation a and gives the card its code. The message is dated 60 seconds back, but each
// test sets the card's own age through sentAgo(), independently of that date.
class SignInCodeCardTest : public AppModelFixture {
 protected:
  void SetUp() override {
    AppModelFixture::SetUp();
    row = message(inbox, "a", {.date = kNow - 60});
    ASSERT_TRUE(reloadAndWait(1));
    model->setSelectedThreadID("acct|a");
    // The messages load after the selection, so the card is set up only once they are there.
    ASSERT_TRUE(waitUntil([&] { return !model->messages().empty(); }));
    card.setApp(model.get());
    card.setCode(QStringLiteral("482 913"));
  }
  // A card whose code was sent `age` seconds ago.
  void sentAgo(double age) { card.setSent(kNow - age); }

  SignInCodeCardModel card;
  std::int64_t row = 0;
};

TEST_F(SignInCodeCardTest, AFreshCodeCopiesWithoutBlanksAndArchivesTheMail) {
  // One second below the limit of 1200, so still fresh.
  sentAgo(1199);
  EXPECT_FALSE(card.isOld());
  EXPECT_EQ(card.label(), "Sign-in code");
  EXPECT_EQ(card.note(), "");
  EXPECT_EQ(card.help(), "Copies the code and archives this mail");
  EXPECT_EQ(card.buttonTitle(), "Copy code");
  card.copy();
  EXPECT_EQ(desktop->copied, std::vector<std::string>{"482913"});
  EXPECT_TRUE(card.copied());
  EXPECT_EQ(card.buttonTitle(), "Copied");
  // Archiving is delayed: the mail is still in the inbox 1.1 seconds after the copy and has moved
  // by 1.3.
  timers->advance(1.1);
  EXPECT_EQ(folderOf(row), inbox);
  timers->advance(0.2);
  EXPECT_EQ(folderOf(row), archive);
  EXPECT_EQ(model->toast()->message, "Archived");
}

TEST_F(SignInCodeCardTest, AnOldCodeOnlyCopies) {
  sentAgo(1200);
  EXPECT_TRUE(card.isOld());
  EXPECT_EQ(card.label(), QString::fromUtf8("Sign-in code \u00B7 probably expired"));
  EXPECT_TRUE(card.note().startsWith("Sent "));
  EXPECT_TRUE(card.note().endsWith(". Codes usually stop working after a few minutes."));
  // The help follows the setting only.
  EXPECT_EQ(card.help(), "Copies the code and archives this mail");
  // Holds a no-break space and a plain one; both go, while the dash and the letters' case stay.
  card.setCode(QStringLiteral("AB3-X9k\u00A0 7"));
  card.copy();
  EXPECT_EQ(desktop->copied, std::vector<std::string>{"AB3-X9k7"});
  EXPECT_EQ(card.buttonTitle(), "Copied");
  // Well past the 1.3 seconds by which a fresh code's mail has moved, so a pending archive would
  // show here.
  timers->advance(5);
  EXPECT_EQ(folderOf(row), inbox);
}

TEST_F(SignInCodeCardTest, TheAgeIsReadWhenDrawnNotByATimer) {
  sentAgo(1190);
  EXPECT_FALSE(card.isOld());
  // The code is now 1190 + 20 = 1210 seconds old, yet the stored flag holds until refresh() reads
  // the clock.
  timers->advance(20);
  EXPECT_FALSE(card.isOld());
  card.refresh();
  EXPECT_TRUE(card.isOld());
}

TEST_F(SignInCodeCardTest, KeepingUsedCodesCopiesAgainAndArchivesNothing) {
  setSetting("archiveUsedCodes", false);
  sentAgo(10);
  EXPECT_EQ(card.help(), "Copy the code");
  card.copy();
  // The second click finds the card already marked as copied and must still reach the clipboard.
  card.copy();
  EXPECT_EQ(desktop->copied, (std::vector<std::string>{"482913", "482913"}));
  timers->advance(5);
  EXPECT_EQ(folderOf(row), inbox);
}

TEST_F(SignInCodeCardTest, AnotherConversationOpenedMeanwhileStaysWhereItWas) {
  message(inbox, "b", {.date = kNow - 120});
  ASSERT_TRUE(reloadAndWait(2));
  sentAgo(10);
  card.copy();
  // Switches while the archiving of the first conversation is still pending; the row checked below
  // is that first conversation's message.
  model->setSelectedThreadID("acct|b");
  ASSERT_TRUE(waitUntil([&] { return model->openThread()->id() == "acct|b"; }));
  timers->advance(2);
  EXPECT_EQ(folderOf(row), inbox);
}

}  // namespace
}  // namespace quillmere

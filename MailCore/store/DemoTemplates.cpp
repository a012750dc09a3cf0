/*
 * Supplies the fixed table of twelve sample mails from which the demo mailbox is generated. An
 * entry holds the sender, the subject, a plain text body, an optional attachment name and whether
 * the mail may get a generated reply. The table is constant and shared by its callers. Its order
 * is part of the contract, because the seeding tests look up certain samples by their position.
 */
#include "store/DemoTemplates.h"

namespace quillmere::DemoTemplates {

// The array is built on the first call, once even if several threads arrive together, and later
// calls return the same object. The views in it point at string literals, which live as long as
// the program, so a caller may keep a view without copying the text.
const std::array<Template, 12>& all() {
  // Entries are filled by position: sender name, address, subject, body, attachment, replyable.
  // Neighbouring literals join into one string, so a comma lost between two fields would merge
  // them. With fewer than twelve entries the rest would be empty templates, and with more the code
  // would not compile. Counting from 0, the tests expect the sign-in code at 5, with the same
  // digits in subject and body, attachments at 0, 2, 9 and 11, and a body opening with "Dear" at
  // 11. Reordering entries means changing those tests too.
  static const std::array<Template, 12> templates = {{
      {"Priya Shah", "priya@northwindlabs.com", "Q4 roadmap: can you review section 3?",
       "Hi Alex,\n\nI've attached the latest Q4 roadmap. Could you take a look at section 3 (sync and offline "
       "support) before Thursday's review? I want to be sure the milestones are realistic.\n\nComments straight "
       "in the doc are perfect.\n\nThanks,\nPriya",
       "Q4-roadmap-v7.pdf", true},
      {"GitHub", "notifications@github.com", "[northwindlabs/atlas] Add offline queue for outgoing mail (#482)",
       "@marcus-lee requested your review on northwindlabs/atlas#482.\n\nAdd offline queue for outgoing mail\n\n"
       "Files changed: src/outbox/queue.ts (+214 -12), src/outbox/sender.ts (+48 -30), "
       "test/outbox.test.ts (+167).\n\nView it on GitHub to leave a review.",
       std::nullopt, false},
      {"Stripe", "receipts@stripe.com", "Your receipt from Figma #2291-4417",
       "Receipt from Figma\n\nAmount paid: $15.00\nDate paid: the 3rd of this month\nPayment method: Visa ending "
       "in 4242\n\nFigma Professional, monthly plan, 1 editor: $15.00\n\nQuestions? Contact billing@figma.com.",
       "Receipt-2291-4417.pdf", false},
      {"Linear", "notifications@linear.app", "ATL-1043 Search results flicker while typing",
       "Marcus Lee assigned ATL-1043 to you.\n\nSteps to reproduce: open the search field, type a name quickly, "
       "watch the list redraw after every key.\n\nExpected: results settle once typing pauses.\n\nPriority: "
       "High",
       std::nullopt, false},
      {"Marcus Lee", "marcus@northwindlabs.com", "Onboarding copy",
       "Read through the new onboarding flow. Much clearer.\n\nTwo small things: \"Get started\" and \"Continue "
       "setup\" sit on consecutive screens and feel like the same button. Could the second one say what "
       "happens next?\n\nM.",
       std::nullopt, true},
      {"Vercel", "security@vercel.com", "Your sign-in code is 482 913",
       "Use this code to finish signing in to Vercel:\n\n482 913\n\nThe code expires in 10 minutes. If you "
       "didn't try to sign in, you can ignore this email.",
       std::nullopt, false},
      {"Jordan Ellis", "jordan.ellis@outlook.com", "Dinner on Saturday?",
       "Hey!\n\nWe're finally doing the dinner we keep talking about. Saturday at 7, our place. Sam is making "
       "the lasagne, so you only need to bring yourself (and maybe dessert).\n\nLet me know if you can make "
       "it!\n\nJordan",
       std::nullopt, true},
      {"Wise", "noreply@wise.com", "Your transfer to Elena Rossi is complete",
       "Your money is on its way.\n\nYou sent: 1,200.00 USD\nElena receives: 1,103.52 EUR\nRate: 1 USD = "
       "0.9196 EUR\nFee: 6.34 USD\n\nThe money should arrive within a few hours.",
       std::nullopt, false},
      {"Notion", "members@notion.so", "What's new in Notion this month",
       "This month: faster search across every workspace, a calendar view for any database, and offline pages "
       "on desktop.\n\nPlus a look at how three small teams plan their quarter in one page.\n\nRead the full "
       "update on our blog.",
       std::nullopt, false},
      {"Lena Fischer", "lena@fernandpine.studio", "Final brand files",
       "Hi Alex,\n\nHere are the final brand files: the wordmark in light and dark, the application icon at "
       "every size, and the colour sheet with the values for screen and print.\n\nShout if anything looks "
       "off.\n\nLena",
       "quillmere-brand-v3.zip", true},
      {"Apple Developer", "no_reply@email.apple.com", "Your Apple Developer Program membership is expiring",
       "Your membership in the Apple Developer Program expires in 30 days.\n\nRenew now to keep distributing "
       "apps and to keep access to beta software, certificates and support.\n\nYou can renew from your "
       "account page.",
       std::nullopt, false},
      {"Daniel Okafor", "d.okafor@okaforlegal.com", "Services agreement: revised draft",
       "Dear Alex,\n\nPlease find attached the revised services agreement. We changed two clauses: 4.2 now caps "
       "liability at the fees of the last twelve months, and 9.1 sets a 30-day notice period for "
       "termination.\n\nI'd be grateful for your comments by Friday.\n\nKind regards,\nDaniel Okafor",
       "Services-agreement-rev2.docx", true},
  }};
  // Handing out a reference is fine because the static array outlives the call.
  return templates;
}

}  // namespace quillmere::DemoTemplates

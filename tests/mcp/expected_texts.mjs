// What each tool answers over the fixture mailbox (tests/mcp/AgentFixture.cpp),
// with dates in US English and UTC.
import assert from "node:assert/strict";

const budgetRow =
  "id: work|budget-1@example.com\n" +
  "Mar 4, 2025, 10:00 AM · from Anna Lee <anna@example.com> · unread · 2 messages · account me@work.example\n" +
  "Subject: Re: Budget for Q3\n" +
  "Any thoughts on the budget?";
const reportRow =
  "id: work|report-1@example.com\n" +
  "Mar 6, 2025, 8:00 AM · from Ben Ode <ben@example.com> · unread · 3 messages · account me@work.example\n" +
  "Subject: Re: Long report";
const newsletterRow =
  "id: home|news-1@shop.example\n" +
  "Mar 8, 2025, 7:00 AM · from news@shop.example <news@shop.example> · unread · account me@home.example\n" +
  "Subject: (no subject)";

export function cases({ waitingDate, mediumDate }) {
  return [
    { tool: "search_mail", arguments: { query: "budget" }, isError: false, text: budgetRow },
    { tool: "search_mail", arguments: { query: "from:anna q3", limit: "5" }, isError: false, text: budgetRow },
    { tool: "search_mail", arguments: { query: "zebra" }, isError: false, text: "Nothing matched “zebra”." },
    { tool: "search_mail", arguments: { query: "   " }, isError: true, text: "Give a search query." },
    { tool: "search_mail", arguments: {}, isError: true, text: "Give a search query." },
    {
      tool: "list_unread",
      arguments: {},
      isError: false,
      text: [newsletterRow, reportRow, budgetRow].join("\n\n"),
    },
    { tool: "list_unread", arguments: { limit: 1 }, isError: false, text: newsletterRow },
    { tool: "list_unread", arguments: { people_only: true }, isError: false, text: [reportRow, budgetRow].join("\n\n") },
    {
      tool: "list_waiting",
      arguments: {},
      isError: false,
      text:
        "id: home|contract-1@example.net\n" +
        `${mediumDate(waitingDate)} · from Sam Home <me@home.example> · account me@home.example\n` +
        "Subject: Contract question\n" +
        "Did you sign the contract?",
    },
    {
      tool: "read_thread",
      arguments: { id: "work|budget-1@example.com" },
      isError: false,
      text:
        "From: Anna Lee <anna@example.com>\nTo: Sam Work <me@work.example>\nDate: March 3, 2025 at 9:15 AM\n" +
        "Subject: Budget for Q3\n\nHere is the budget draft for the third quarter.\n\n-----\n\n" +
        "From: Anna Lee <anna@example.com>\nTo: Sam Work <me@work.example>, Ben Ode <ben@example.com>\n" +
        "Date: March 4, 2025 at 10:00 AM\nSubject: Re: Budget for Q3\n\nAny thoughts on   the\nbudget?",
    },
    {
      tool: "read_thread",
      arguments: { id: "home|dinner-1@example.org" },
      isError: false,
      text:
        "From: Carla <carla@example.org>\nTo: Sam Home <me@home.example>\nDate: March 7, 2025 at 6:30 PM\n" +
        "Subject: Dinner on Friday\n\nShall we meet at 8?",
    },
    {
      tool: "read_thread",
      arguments: { id: "work|report-1@example.com" },
      isError: false,
      check: (text) => {
        const blocks = text.split("\n\n-----\n\n");
        assert.equal(blocks.length, 3);
        const bodies = blocks.map((block) => block.slice(block.indexOf("\n\n") + 2));
        // 30,000 characters: a thumb with a skin tone is one character of two code points.
        assert.equal(bodies[0], "abcd\u{1F44D}\u{1F3FD}".repeat(6000));
        assert.equal(bodies[1], "z".repeat(500));
        assert.equal(bodies[2], "(This message hasn't been downloaded yet. Open it in Quillmere.)");
        assert.ok(blocks[2].startsWith("From: Ben Ode <ben@example.com>\nTo: \nDate: March 6, 2025 at 8:00 AM\n"));
      },
    },
    {
      tool: "read_thread",
      arguments: { id: "work-budget" },
      isError: true,
      text: "That isn't a conversation id. Use one from search_mail or list_unread.",
    },
    { tool: "read_thread", arguments: { id: "|" }, isError: true, text: "No conversation has that id." },
    { tool: "summarize", arguments: {}, isError: true, text: "Unknown tool summarize." },
  ];
}

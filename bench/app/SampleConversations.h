#pragma once
// Conversations for the table benchmarks: about three years of mail from
// 3,000 senders over two accounts, newest first, one in five unread, every
// fiftieth with a sign-in code in its subject.

#include <random>
#include <string>
#include <vector>

#include "model/ThreadSummary.h"

namespace quillmere::bench {

inline std::vector<ThreadSummary> sampleConversations(int count, Date now) {
  std::mt19937 random(7);
  std::vector<ThreadSummary> list;
  list.reserve(count);
  double date = now.secondsSince1970 - 600;
  for (int i = 0; i < count; ++i) {
    ThreadSummary thread;
    thread.accountID = i % 3 == 0 ? "work" : "personal";
    thread.threadKey = "<thread-" + std::to_string(i) + "@mail.example.com>";
    const int sender = static_cast<int>(random() % 3000);
    thread.sender = {"Sender " + std::to_string(sender), "sender" + std::to_string(sender) + "@example.com"};
    thread.subject = i % 50 == 0 ? "Your sign-in code is 48" + std::to_string(1000 + i % 9000)
                                 : "A subject line of ordinary length, number " + std::to_string(i);
    thread.snippet = "The first words of the latest message, long enough to fill a line of the list and then some more.";
    thread.recipientsJSON = R"([{"name":"Me","email":"me@example.com"}])";
    thread.date = Date::fromUnix(date);
    thread.messageCount = 1 + static_cast<int>(random() % 4);
    thread.isUnread = random() % 5 == 0;
    thread.isStarred = random() % 17 == 0;
    thread.hasAttachment = random() % 7 == 0;
    list.push_back(std::move(thread));
    date -= 60 + static_cast<double>(random() % 1800);  // about 90 a day
  }
  return list;
}

}  // namespace quillmere::bench

/*
 * Turns received mail into the parts of a reply or forward, and drafts into outgoing messages and
 * back. For a reply, one function picks the message to answer, another derives the recipients from
 * it and a third quotes its text. Storing is the base of sending: the sent form starts from the
 * stored one and adds only the HTML quote and the send time. Nothing here keeps state between
 * calls, and addresses are compared in lower case throughout.
 */
#include "models/app/ComposerDraft.h"

#include <algorithm>

#include "base/Unicode.h"
#include "text/HTMLText.h"

namespace quillmere::Composer {

namespace {

// The prefix must be lower-case already, as only the text is folded. Its byte length serves as a
// character count, which holds for plain ASCII prefixes such as "re:".
bool beginsWithLowercased(const std::string& text, std::string_view prefix) {
  // Only the first few characters matter; lower-casing all of a long
  // subject would cost for nothing.
  std::string head = Unicode::lowercased(Unicode::characterPrefix(text, prefix.size()));
  return head.starts_with(prefix);
}

// The first argument must be lower-cased by the caller; only the second is folded here.
bool sameAddress(const std::string& lowercasedOwn, const std::string& email) {
  return Unicode::lowercased(email) == lowercasedOwn;
}

bool containsAddress(const std::vector<Address>& list, const std::string& lowercasedEmail) {
  return std::any_of(list.begin(), list.end(),
                     [&](const Address& address) { return Unicode::lowercased(address.email) == lowercasedEmail; });
}

// The addresses of `from` that are neither `own` nor in `exclude`, in order;
// repeats among them stay.
std::vector<Address> without(const std::vector<Address>& from, const std::string& own,
                             const std::vector<Address>& exclude) {
  std::vector<Address> kept;
  for (const auto& address : from) {
    std::string email = Unicode::lowercased(address.email);
    if (email == own || containsAddress(exclude, email)) continue;
    kept.push_back(address);
  }
  return kept;
}

}  // namespace

std::string joined(const std::vector<Address>& addresses) {
  std::string out;
  for (const auto& address : addresses) {
    // The test looks at the text so far, not the position, so no comma can come first.
    if (!out.empty()) out += ", ";
    out += address.formatted();
  }
  return out;
}

std::string replySubject(const std::string& subject) {
  return beginsWithLowercased(subject, "re:") ? subject : "Re: " + subject;
}

std::string forwardSubject(const std::string& subject) {
  return beginsWithLowercased(subject, "fwd:") ? subject : "Fwd: " + subject;
}

std::string readableText(const MessageDetail& message) {
  return message.text.empty() ? HTMLText::plainText(message.html) : message.text;
}

std::string quotedLines(std::string_view text) {
  std::string out;
  // Room for the markers is an estimate; many short lines make the string grow further, with the
  // same result.
  out.reserve(text.size() + text.size() / 16 + 2);
  size_t start = 0;
  while (true) {
    size_t end = text.find('\n', start);
    // Start is 0 for the first line alone, since each later one begins at least one past a line
    // feed. Breaking only after the marker is written gives a last "> " to text that ends in a
    // line feed.
    if (start > 0) out += '\n';
    out += "> ";
    out.append(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

std::string replyQuote(const MessageDetail& message, const std::string& date) {
  return "On " + date + ", " + message.from.displayName() + " wrote:\n" + quotedLines(readableText(message));
}

std::string forwardQuote(const MessageDetail& message, const std::string& date) {
  return "---------- Forwarded message ----------\nFrom: " + message.from.formatted() + "\nDate: " + date +
         "\nSubject: " + message.subject + "\nTo: " + joined(message.to) + "\n\n" + readableText(message);
}

// The result points into `messages`, so it is valid only while that vector lives and is not
// changed.
const MessageDetail* replyTarget(const std::vector<MessageDetail>& messages, std::string_view ownAddress) {
  std::string own = Unicode::lowercased(ownAddress);
  const MessageDetail* newestOutsideDrafts = nullptr;
  for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
    if (it->folderRole == FolderRole::drafts) continue;
    if (!sameAddress(own, it->from.email)) return &*it;
    // Walking from the back, the first own message met is the newest, so later ones must not
    // replace it.
    if (!newestOutsideDrafts) newestOutsideDrafts = &*it;
  }
  return newestOutsideDrafts;
}

Recipients replyRecipients(const MessageDetail& target, std::string_view ownAddress, bool all) {
  std::string own = Unicode::lowercased(ownAddress);
  Recipients recipients;
  if (sameAddress(own, target.from.email)) {
    recipients.to = target.to;
    // The To list goes out unfiltered here, so whoever is in it is dropped from Cc to avoid naming
    // them twice.
    if (all) recipients.cc = without(target.cc, own, target.to);
    return recipients;
  }
  Address to = target.replyTo.empty() ? target.from : Address{"", target.replyTo};
  // When Reply-To is the own address, To stays empty, and Cc is then filtered by the own address
  // alone.
  if (!sameAddress(own, to.email)) recipients.to.push_back(std::move(to));
  if (all) {
    std::vector<Address> everyone = target.to;
    everyone.insert(everyone.end(), target.cc.begin(), target.cc.end());
    recipients.cc = without(everyone, own, recipients.to);
  }
  return recipients;
}

bool hasContent(const ComposerDraft& draft, std::string_view signature) {
  std::string body = Unicode::trimmingWhiteSpace(draft.body);
  if (!body.empty() && body != Unicode::trimmingWhiteSpace(signature)) return true;
  if (!draft.attachments.empty()) return true;
  // This must follow the body and attachment rules and precede the next two: a reply's subject and
  // To would otherwise count as content.
  if (draft.inReplyTo) return false;
  // A quote marks a forward and a row id a server draft; for both, the subject alone does not
  // count and the To field decides.
  if (draft.quote.empty() && !draft.editingRowID && !Unicode::trimmingSpaces(draft.subject).empty()) return true;
  return !Unicode::trimmingSpaces(draft.to).empty();
}

OutgoingMessage storedMessage(const ComposerDraft& draft) {
  OutgoingMessage message;
  message.accountID = draft.accountID;
  message.to = Address::parseList(draft.to);
  message.cc = Address::parseList(draft.cc);
  message.bcc = Address::parseList(draft.bcc);
  message.subject = draft.subject;
  message.text = draft.quote.empty() ? draft.body : draft.body + "\n\n" + draft.quote;
  message.html = draft.html;
  message.attachments = draft.attachments;
  message.inReplyTo = draft.inReplyTo;
  message.references = draft.references;
  message.repliedMessageRowID = draft.repliedRowID;
  message.fromAddress = draft.fromAddress;
  return message;
}

std::string quotedReplyBlock(std::string_view quote) {
  std::string escaped = HTMLText::escape(quote);
  std::string lines;
  lines.reserve(escaped.size());
  for (char c : escaped) {
    // Breaks go in after escaping; the other way round their own angle brackets would be escaped
    // and show as text.
    if (c == '\n') {
      lines += "<br>";
    } else {
      lines += c;
    }
  }
  return "<br><blockquote style=\"margin:0 0 0 .8ex;border-left:1px solid #ccc;padding-left:1ex;color:#555\">" +
         lines + "</blockquote>";
}

OutgoingMessage sentMessage(const ComposerDraft& draft, std::optional<Date> scheduledFor) {
  OutgoingMessage message = storedMessage(draft);
  // The text already holds the quote from storedMessage, so only the HTML needs it. The append
  // changes the message's copy, not the draft, and a draft without HTML stays plain text.
  if (!draft.quote.empty() && message.html) *message.html += quotedReplyBlock(draft.quote);
  message.scheduledFor = scheduledFor;
  return message;
}

ComposerDraft draftFromMessage(const OutgoingMessage& message, std::string title) {
  ComposerDraft draft;
  draft.title = std::move(title);
  draft.accountID = message.accountID;
  draft.to = joined(message.to);
  draft.cc = joined(message.cc);
  draft.bcc = joined(message.bcc);
  draft.subject = message.subject;
  // The quote field stays empty because the text may already contain it; storing the draft again
  // then adds no second copy.
  draft.body = message.text;
  draft.attachments = message.attachments;
  draft.inReplyTo = message.inReplyTo;
  draft.references = message.references;
  draft.repliedRowID = message.repliedMessageRowID;
  return draft;
}

}  // namespace quillmere::Composer

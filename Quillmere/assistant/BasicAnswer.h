#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/Date.h"
#include "model/ThreadSummary.h"

namespace quillmere::AssistantRules {

// The answer written without a model, in the reply format: a summary line
// that counts unread mail and points to downloading a model, then one line
// per source with a tag and a note from its unread flag, whether a person
// wrote it (its id in people) and its sign-in code at now. Pure.
std::string basicAnswer(const std::vector<ThreadSummary>& sources, const std::set<std::string>& people, Date now);

// Whether a question is about the user's mail: it names a mail word, has a
// keyword, or speaks of a date span. Pure.
bool isAboutMail(std::string_view question);

}  // namespace quillmere::AssistantRules

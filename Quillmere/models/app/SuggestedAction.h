#pragma once

#include <functional>
#include <string>

#include <QVariantMap>

namespace quillmere {

// One entry of the row of one-click actions the assistant panel shows for
// the open conversation (AppModel::suggestedActions). Identified by id.
struct SuggestedAction {
  // "reply", "draft", "calendar", "remind", "todo" or "unsubscribe".
  std::string id;
  std::string title;
  std::string symbol;
  bool isAI = false;  // uses the language model
  // Performs the action on the main thread; holds the model weakly and does
  // nothing once it is gone. Carries its own copy of what it acts on.
  std::function<void()> run;

  // id, title, symbol and isAI, for the views.
  QVariantMap toVariant() const {
    return {{QStringLiteral("id"), QString::fromStdString(id)},
            {QStringLiteral("title"), QString::fromStdString(title)},
            {QStringLiteral("symbol"), QString::fromStdString(symbol)},
            {QStringLiteral("isAI"), isAI}};
  }
};

}  // namespace quillmere

/*
 * Registers model classes declared elsewhere as QML types. Each struct holds no data: it only
 * carries the macros, and QML_FOREIGN points the registration at the class it names. The three
 * marked uncreatable can still be named as types in QML, but writing one as an element fails with
 * the message given.
 */
#pragma once
// The assistant pane's and answers' C++ view models under their QML names.
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

#include "models/assistant/AnswerItemsModel.h"
#include "models/assistant/AnswerViewModel.h"
#include "models/assistant/AssistantPaneModel.h"
#include "models/assistant/HistoryPanelModel.h"
#include "models/assistant/TranscriptModel.h"

namespace quillmere {

struct AnswerViewModelForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::AnswerViewModel)
  QML_NAMED_ELEMENT(AnswerViewModel)
};

struct AnswerItemsModelForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::AnswerItemsModel)
  QML_NAMED_ELEMENT(AnswerItemsModel)
  QML_UNCREATABLE("An answer's items are made by its view model.")
};

struct AssistantPaneModelForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::AssistantPaneModel)
  QML_NAMED_ELEMENT(AssistantPaneModel)
};

struct HistoryPanelModelForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::HistoryPanelModel)
  QML_NAMED_ELEMENT(HistoryPanelModel)
};

struct TranscriptModelForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::TranscriptModel)
  QML_NAMED_ELEMENT(TranscriptModel)
  QML_UNCREATABLE("The transcript is made by the pane's model.")
};

// No include here names a header for Assistant itself, so its declaration arrives through the
// model headers above.
struct AssistantForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::Assistant)
  QML_NAMED_ELEMENT(Assistant)
  QML_UNCREATABLE("The assistant belongs to the application model.")
};

}  // namespace quillmere

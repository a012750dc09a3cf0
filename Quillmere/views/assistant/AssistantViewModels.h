#pragma once
// The assistant answer's C++ view models under their QML names.
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

#include "models/AnswerItemsModel.h"
#include "models/AnswerViewModel.h"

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

}  // namespace quillmere

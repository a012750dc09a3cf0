#pragma once
// The reader pane's C++ view models under their QML names.
#include <QtQml/qqmlregistration.h>

#include "models/ReaderMessageList.h"
#include "models/ReaderModel.h"
#include "models/ReaderToolbarModel.h"
#include "models/SignInCodeCardModel.h"

namespace quillmere {

struct ReaderModelForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::ReaderModel)
  QML_NAMED_ELEMENT(ReaderModel)
};

struct ReaderToolbarModelForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::ReaderToolbarModel)
  QML_NAMED_ELEMENT(ReaderToolbarModel)
};

struct SignInCodeCardModelForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::SignInCodeCardModel)
  QML_NAMED_ELEMENT(SignInCodeCardModel)
};

struct ReaderMessageListForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::ReaderMessageList)
  QML_NAMED_ELEMENT(ReaderMessageList)
  QML_UNCREATABLE("The message rows belong to the reader model.")
};

}  // namespace quillmere

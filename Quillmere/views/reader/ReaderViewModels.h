/*
 * Registers four model classes with QML through empty gadget structs, which carry the registration
 * macros and hold no data of their own.
 */
#pragma once
// The reader pane's C++ view models under their QML names.
#include <QtQml/qqmlregistration.h>

#include "models/reader/ReaderMessageList.h"
#include "models/reader/ReaderModel.h"
#include "models/reader/ReaderToolbarModel.h"
#include "models/reader/SignInCodeCardModel.h"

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

// QML can refer to this type by name, but an attempt to create one there fails with the message
// below.
struct ReaderMessageListForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::ReaderMessageList)
  QML_NAMED_ELEMENT(ReaderMessageList)
  QML_UNCREATABLE("The message rows belong to the reader model.")
};

}  // namespace quillmere

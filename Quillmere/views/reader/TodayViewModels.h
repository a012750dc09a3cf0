#pragma once
// The Today screen's and triage's C++ view models under their QML names.
#include <QtQml/qqmlregistration.h>

#include "models/reader/TodayModel.h"
#include "models/reader/TriageModel.h"

namespace quillmere {

struct TodayModelForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::TodayModel)
  QML_NAMED_ELEMENT(TodayModel)
};

struct TriageModelForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::TriageModel)
  QML_NAMED_ELEMENT(TriageModel)
};

}  // namespace quillmere

/*
 * Gives each kind of local model failure its sentence, which the constructor hands to the base
 * class as the error's text.
 */
#include "local-model/LocalModelError.h"

namespace quillmere {

LocalModelError::LocalModelError(Kind kind) : Error(description(kind)), kind_(kind) {}

std::string LocalModelError::description(Kind kind) {
  switch (kind) {
    case Kind::loadFailed:
      return "The model file couldn't be opened. Delete it in Settings and download it again.";
    case Kind::contextFailed:
      return "There isn't enough free memory to run the model right now.";
    case Kind::templateFailed:
      return "The model's chat format couldn't be prepared.";
    case Kind::decodeFailed:
      return "The model stopped unexpectedly.";
  }
  // Reached only by a value outside the enumerators; without a default label, compilers can warn
  // about an unhandled kind.
  return "The model stopped unexpectedly.";
}

}  // namespace quillmere

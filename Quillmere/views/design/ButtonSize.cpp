/*
 * Maps a button size to its label font and metrics, each getter passing its three candidates to
 * one chooser.
 */
#include "views/design/ButtonSize.h"

#include "views/design/SharedWithQml.h"

#include "views/design/Typography.h"

namespace quillmere {

ButtonSize* ButtonSize::create(QQmlEngine*, QJSEngine*) {
  // Built on the first call; later calls hand out the same object.
  static ButtonSize* sizes = new ButtonSize;
  return sharedWithQml(*sizes);
}

int ButtonSize::pick(int size, int small, int regular, int large) {
  // An int outside the enum falls through to regular, so height(7) gives 32.
  return size == Small ? small : size == Large ? large : regular;
}

QFont ButtonSize::font(int size, int weight) const { return Typography::instance().system(pick(size, 12, 13, 14), weight); }
int ButtonSize::height(int size) const { return pick(size, 26, 32, 40); }
int ButtonSize::padding(int size) const { return pick(size, 12, 16, 22); }
int ButtonSize::ghostPadding(int size) const { return pick(size, 6, 10, 16); }

}  // namespace quillmere

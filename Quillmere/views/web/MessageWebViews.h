#pragma once

class QQuickItem;

namespace quillmere {

class MessageHeightBridge;

// The engine views that show message pages. Starting a view's renderer
// process costs far more than a page does, so one spare view per profile
// is kept running, its process started by a blank page of ours, and handed
// to the next message that needs one. Main thread only.
namespace MessageWebViews {

// A view set up for message pages (page scripts off, transparent, the
// height script and its bridge in the application's script world) in the
// profile that lets remote content load or not. Nothing in it belongs to a
// message yet.
struct View {
  QQuickItem* item = nullptr;
  MessageHeightBridge* bridge = nullptr;  // a child of the item
};

// The profile's spare when there is one, else a new view; the caller owns
// it and loads its page. A null item when the engine view can't be made.
View take(bool allowsRemoteContent);

// Makes the profile's spare unless it has one.
void keepSpare(bool allowsRemoteContent);

}  // namespace MessageWebViews
}  // namespace quillmere

#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace quillmere {

// One edge of a part of the window that keeps its own Tab stops (the links
// of a message body): an invisible Tab stop placed just before the part
// (`head`) or just after it (`tail`). Tab reaching the head, or Shift+Tab
// reaching the tail, comes from outside: the gate asks the part to take
// the keyboard at its first or last stop (`entered`). The other way, the
// keyboard is leaving the part, and the gate hands it on to the next stop
// of the window that way at once. So the part is entered from either side
// and left at either end, and never holds Tab. The owner turns the gate on
// (activeFocusOnTab) only while the part has stops. Main thread only.
//
//   TabGate { edge: TabGate.Head; activeFocusOnTab: links > 0; onEntered: (last) => body.focusLink(last) }
class TabGate : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(Edge edge READ edge WRITE setEdge NOTIFY edgeChanged)

 public:
  enum class Edge { Head, Tail };
  Q_ENUM(Edge)

  // What a gate does when the keyboard reaches it for `reason`.
  enum class Step { enterAtFirst, enterAtLast, passForward, passBackward, stay };
  static Step step(Edge edge, Qt::FocusReason reason);

  explicit TabGate(QQuickItem* parent = nullptr);

  Edge edge() const { return edge_; }
  void setEdge(Edge edge);

 Q_SIGNALS:
  void edgeChanged();
  // The keyboard comes in: the part takes it at its last stop when `atLast`,
  // else at its first.
  void entered(bool atLast);

 protected:
  void focusInEvent(QFocusEvent* event) override;

 private:
  Edge edge_ = Edge::Head;
};

}  // namespace quillmere

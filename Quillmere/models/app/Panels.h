#pragma once

#include <QObject>

namespace quillmere {

// Which panels of the main window are open. The subscriptions view, the
// assistant pane and triage take the detail pane in turn: opening one of
// the first two closes the other two. Main thread only; what opening a
// panel sets going (loading the senders, reading ahead for triage) belongs
// to whoever watches the signals.
class Panels : public QObject {
  Q_OBJECT

 public:
  explicit Panels(QObject* parent = nullptr);

  bool showsSubscriptions() const { return showsSubscriptions_; }
  bool showsAssistant() const { return showsAssistant_; }
  bool isTriaging() const { return isTriaging_; }
  bool isSidebarVisible() const { return isSidebarVisible_; }
  bool isPaletteOpen() const { return isPaletteOpen_; }
  // The assistant panel of the open conversation.
  bool showsThreadAssistant() const { return showsThreadAssistant_; }
  void setShowsSubscriptions(bool shows);
  void setShowsAssistant(bool shows);
  void setIsTriaging(bool triaging);
  void setIsSidebarVisible(bool visible);
  void setIsPaletteOpen(bool open);
  void setShowsThreadAssistant(bool shows);

 Q_SIGNALS:
  void showsSubscriptionsChanged();
  void showsAssistantChanged();
  void isTriagingChanged();
  void isSidebarVisibleChanged();
  void isPaletteOpenChanged();
  void showsThreadAssistantChanged();

 private:
  bool showsSubscriptions_ = false;
  bool showsAssistant_ = false;
  bool isTriaging_ = false;
  bool isSidebarVisible_ = true;
  bool isPaletteOpen_ = false;
  bool showsThreadAssistant_ = false;
};

}  // namespace quillmere

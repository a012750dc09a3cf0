#pragma once

#include <string>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include "models/app/MenuRow.h"

#include "models/app/RootModel.h"

namespace quillmere {

class AppModel;

// The menu bar: its menus, items, shortcuts and enabling rules, built from
// the model each time something they read changes, and the commands the
// items run. The Format menu acts on the focused rich-text editor's
// formatting commands (a QObject with an `enabled` property, true while a
// rich-text editor has the keyboard, and bold(), italic()... slots); while it
// is false or absent the Format items are disabled. The main window's
// layout (`layout`), when set, says whether the sidebar is on screen: while
// it is folded away beside the thread assistant panel the sidebar item reads
// "Show Sidebar" and runs what the sidebar control runs. Main thread.
class MenuCommands : public QObject {
  Q_OBJECT
  // Each menu as a submenu row of its items.
  Q_PROPERTY(QList<quillmere::MenuRow> menus READ menusValue NOTIFY menusChanged)
  // Every item but separators by id, as a MenuRow.
  Q_PROPERTY(QVariantMap items READ itemsValue NOTIFY menusChanged)
  // The items with a key.
  Q_PROPERTY(QList<quillmere::MenuRow> shortcuts READ shortcutsValue NOTIFY menusChanged)
  Q_PROPERTY(QObject* formatting READ formatting WRITE setFormatting NOTIFY menusChanged)
  Q_PROPERTY(quillmere::RootModel* layout READ layout WRITE setLayout NOTIFY menusChanged)

 public:
  struct Item {
    std::string id;  // what trigger() runs (submenus have one too); empty for a separator
    std::string title;
    std::string shortcut;  // a key sequence such as "Ctrl+Shift+R"; may be empty
    bool enabled = true;
    std::vector<Item> submenu;
    bool isSeparator() const { return id.empty() && submenu.empty(); }
    bool operator==(const Item&) const = default;
  };
  struct Menu {
    std::string title;
    std::vector<Item> items;
    bool operator==(const Menu&) const = default;
  };

  static constexpr const char* kWebsite = "https://quillmere.org";
  static constexpr const char* kSupport = "mailto:support@quillmere.org";
  // The palette's key, which the window keeps from the views' own shortcuts.
  static constexpr const char* kCommandPaletteKey = "Ctrl+K";

  explicit MenuCommands(AppModel* model, QObject* parent = nullptr);

  // The menus as they read now, in menu-bar order.
  std::vector<Menu> menus() const;
  MenuRows menusValue() const;
  QVariantMap itemsValue() const;
  MenuRows shortcutsValue() const;

  QObject* formatting() const { return formatting_; }
  void setFormatting(QObject* commands);
  RootModel* layout() const { return layout_; }
  void setLayout(RootModel* layout);

  // Runs the item with the id, when it is present and enabled.
  Q_INVOKABLE void trigger(const QString& id);

 Q_SIGNALS:
  void menusChanged();
  // For the shell: windows and dialogs the model does not own.
  void aboutRequested();
  void updateCheckRequested(const QString& text);
  void settingsRequested();
  void quitRequested();

 private Q_SLOTS:
  // Builds the menus again and tells of them only when they read otherwise.
  void refresh();

 private:
  const Item* find(const std::string& id) const;
  void run(const std::string& id);

  AppModel* model_;
  QPointer<QObject> formatting_;
  QPointer<RootModel> layout_;
  std::vector<Menu> shown_;  // the menus as last told
};

}  // namespace quillmere

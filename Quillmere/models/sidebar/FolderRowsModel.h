#pragma once

#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <string>
#include <vector>

#include "models/app/FolderColor.h"
#include "models/base/KeyedListModel.h"
#include "store/FolderRecord.h"

namespace quillmere {

// One row of the sidebar's folders section: an account's caption, or one
// of its folders with what decides its look.
struct FolderRow {
  std::string accountID;
  QString caption;                     // a caption row's text
  std::optional<FolderRecord> folder;  // a folder row's folder
  bool isLabel = false;
  bool isSelected = false;
  std::optional<FolderColor> color;

  bool isCaption() const { return !folder.has_value(); }
  bool operator==(const FolderRow&) const = default;
};

// The folders section's rows for its list view. The roles' texts are made
// when a delegate reads them, so thousands of folders cost a small value
// each, and only the rows on screen are ever turned into texts. Roles: key
// (unique in the list), kind ("caption" or "folder"), caption, and for a
// folder id, name, displayPath, indent (points), isLabel, symbol, colorName
// (a FolderColor raw value, "" for the default colour), defaultColorName
// ("gray" for labels, "blue" for folders), isSelected, newInsideTitle and
// deleteTitle. Main thread only.
class FolderRowsModel : public KeyedListModel {
  Q_OBJECT

 public:
  enum Role {
    KeyRole = Qt::UserRole + 1,
    KindRole,
    CaptionRole,
    IDRole,
    NameRole,
    DisplayPathRole,
    IndentRole,
    IsLabelRole,
    SymbolRole,
    ColorNameRole,
    DefaultColorNameRole,
    IsSelectedRole,
    NewInsideTitleRole,
    DeleteTitleRole,
  };

  static constexpr double kIndentStep = 14;  // points per level
  static constexpr int kMaxIndentLevels = 3;

  explicit FolderRowsModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // Shows `rows` in place of the rows shown, as the smallest change; false
  // when they are the same.
  bool show(std::vector<FolderRow> rows);
  const std::vector<FolderRow>& rows() const { return rows_; }

  // A row as a map of its roles by name, for a view that keeps it past the
  // row (a menu opened on it); an empty map outside the list.
  Q_INVOKABLE QVariantMap get(int row) const;
  static QVariantMap record(const FolderRow& row);
  // A role of a row; invalid for a role the row lacks (a caption's name).
  static QVariant value(const FolderRow& row, int role);
  // The leading padding of a folder row: 14 points a level, at most three.
  static double indent(const FolderRecord& folder);

 private:
  std::vector<FolderRow> rows_;
};

// "Folder" from "folder": the first letter capitalised.
QString capitalized(const QString& word);
// The name between typographic quotation marks: “name”.
QString quoted(const std::string& name);

}  // namespace quillmere

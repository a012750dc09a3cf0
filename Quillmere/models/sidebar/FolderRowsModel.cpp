/*
 * Turns the folders section's rows into role values for a list view. show() swaps in a new vector
 * of rows through the keyed base model, handing it folderRowKey to tell rows apart. data() and
 * record() both end in value(), which works a role out from the row when it is asked for, so a
 * folder's titles and symbol are not kept anywhere. One table of role names serves the delegates
 * and the maps.
 */
#include "models/sidebar/FolderRowsModel.h"

#include <algorithm>

namespace quillmere {

namespace {

// The prefix keeps the two kinds of row apart: account "7" gives "caption:7" and folder 7 gives
// "folder:7". Name, colour and selection stay out of the key, so a folder keeps its key when these
// change.
std::string folderRowKey(const FolderRow& row) {
  return row.isCaption() ? "caption:" + row.accountID : "folder:" + std::to_string(row.folder->id);
}

QString folderKindTitle(const FolderRow& row) {
  return row.isLabel ? QStringLiteral("Label") : QStringLiteral("Folder");
}

const QHash<int, QByteArray>& folderRoleNames() {
  static const QHash<int, QByteArray> names = {{FolderRowsModel::KeyRole, "key"},
                                               {FolderRowsModel::KindRole, "kind"},
                                               {FolderRowsModel::CaptionRole, "caption"},
                                               {FolderRowsModel::IDRole, "id"},
                                               {FolderRowsModel::NameRole, "name"},
                                               {FolderRowsModel::DisplayPathRole, "displayPath"},
                                               {FolderRowsModel::IndentRole, "indent"},
                                               {FolderRowsModel::IsLabelRole, "isLabel"},
                                               {FolderRowsModel::SymbolRole, "symbol"},
                                               {FolderRowsModel::ColorNameRole, "colorName"},
                                               {FolderRowsModel::DefaultColorNameRole, "defaultColorName"},
                                               {FolderRowsModel::IsSelectedRole, "isSelected"},
                                               {FolderRowsModel::NewInsideTitleRole, "newInsideTitle"},
                                               {FolderRowsModel::DeleteTitleRole, "deleteTitle"}};
  return names;
}

}  // namespace

FolderRowsModel::FolderRowsModel(QObject* parent) : KeyedListModel(parent) {}

int FolderRowsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant FolderRowsModel::data(const QModelIndex& index, int role) const {
  // A valid index has no negative row, so the upper bound is all that is left to check.
  if (!index.isValid() || index.row() >= count()) return {};
  return value(rows_[static_cast<size_t>(index.row())], role);
}

QHash<int, QByteArray> FolderRowsModel::roleNames() const { return folderRoleNames(); }

QVariant FolderRowsModel::value(const FolderRow& row, int role) {
  if (role == KeyRole) return QString::fromStdString(folderRowKey(row));
  if (role == KindRole) return row.isCaption() ? QStringLiteral("caption") : QStringLiteral("folder");
  // Captions must leave here: they have no folder, and the line below dereferences it.
  if (row.isCaption()) return role == CaptionRole ? QVariant(row.caption) : QVariant();
  const FolderRecord& folder = *row.folder;
  switch (role) {
    case IDRole:
      return static_cast<qint64>(folder.id);
    case NameRole:
      return QString::fromStdString(folder.name());
    case DisplayPathRole:
      return QString::fromStdString(folder.displayPath());
    case IndentRole:
      return indent(folder);
    case IsLabelRole:
      return row.isLabel;
    case SymbolRole: {
      QString symbol = row.isLabel ? QStringLiteral("tag") : QStringLiteral("folder");
      if (row.isSelected) symbol += QStringLiteral(".fill");
      return symbol;
    }
    case ColorNameRole:
      // The default colour is an empty string and not an invalid value, so record() still puts
      // colorName in its map.
      return row.color ? QString::fromUtf8(rawValue(*row.color).data()) : QString();
    case DefaultColorNameRole:
      return row.isLabel ? QStringLiteral("gray") : QStringLiteral("blue");
    case IsSelectedRole:
      return row.isSelected;
    case NewInsideTitleRole:
      return QStringLiteral("New ") + folderKindTitle(row) + QStringLiteral(" Inside ") + quoted(folder.name()) +
             QStringLiteral("\u2026");
    case DeleteTitleRole:
      return QStringLiteral("Delete ") + folderKindTitle(row) + QStringLiteral("\u2026");
    default:
      return {};
  }
}

bool FolderRowsModel::show(std::vector<FolderRow> rows) {
  // Compared in full before the vector is moved from; equal rows leave the list untouched.
  if (rows == rows_) return false;
  replaceRows(rows_, std::move(rows), folderRowKey, std::equal_to<FolderRow>());
  return true;
}

QVariantMap FolderRowsModel::get(int row) const {
  return row >= 0 && row < count() ? record(rows_[static_cast<size_t>(row)]) : QVariantMap();
}

QVariantMap FolderRowsModel::record(const FolderRow& row) {
  QVariantMap map;
  const auto& roles = folderRoleNames();
  for (auto role = roles.begin(); role != roles.end(); ++role) {
    QVariant field = value(row, role.key());
    // Roles the row lacks are left out: a caption's map holds key, kind and caption, a folder's
    // has no caption entry.
    if (field.isValid()) map.insert(QString::fromUtf8(role.value()), field);
  }
  return map;
}

double FolderRowsModel::indent(const FolderRecord& folder) {
  // Depth 2 gives 28 points; depth 5 is held at 3 levels and gives 42; a negative depth gives 0.
  return std::clamp(folder.depth(), 0, kMaxIndentLevels) * kIndentStep;
}

QString quoted(const std::string& name) {
  return QChar(0x201C) + QString::fromStdString(name) + QChar(0x201D);
}

QString capitalized(const QString& word) { return word.isEmpty() ? word : word.left(1).toUpper() + word.mid(1); }

}  // namespace quillmere

/*
 * Holds just the constructor; the row changes are templates in the header.
 */
#include "models/base/KeyedListModel.h"

namespace quillmere {

KeyedListModel::KeyedListModel(QObject* parent) : QAbstractListModel(parent) {}

}  // namespace quillmere

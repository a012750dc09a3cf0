import QtQml

// The items and submenus of a menu of the menu bar, in order, made as one
// when the menu first opens (CommandMenu.entries).
QtObject {
    default property list<QtObject> entries
}

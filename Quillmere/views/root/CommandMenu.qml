import QtQuick
import QtQuick.Controls

// A menu of the menu bar, wide enough for its longest title beside its key.
Menu {
    width: 340
}

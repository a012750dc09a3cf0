import QtQuick
import Quillmere

// The pane of a tab whose settings are not built yet.
Item {
    id: placeholder

    // The tab's map: title, symbol.
    property var tab: ({})

    objectName: "settingsPlaceholder-" + (tab.title || "")

    EmptyState {
        anchors.fill: parent
        symbol: placeholder.tab.symbol || ""
        title: placeholder.tab.title || ""
        detail: "These settings come in a later version of Quillmere."
    }
}

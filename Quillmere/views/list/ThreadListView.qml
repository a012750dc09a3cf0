import QtQuick
import Quillmere

// The list pane: the title of what is listed above the conversation table
// (the window's own title bar shows no title here), then the table.
Rectangle {
    id: pane

    required property AppModel model

    objectName: "threadList"
    color: Theme.textBackground

    ThreadListModel {
        id: listModel
        app: pane.model
    }

    // Leaves room for the split view's sidebar control at the leading edge.
    Text {
        objectName: "listTitle"
        x: 48
        width: parent.width - x - 16
        height: 44
        verticalAlignment: Text.AlignVCenter
        text: pane.model.listTitle
        elide: Text.ElideRight
        font: Typography.headline
        color: Theme.primaryText
    }
    Hairline {
        y: 44
        width: parent.width
    }

    ThreadTable {
        objectName: "threadTable"
        y: 45
        width: parent.width
        height: parent.height - y
        table: listModel.table
    }
}

import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quillmere

// One swipe action: its symbol over its title on a full-height colour. The
// row's swipe delegate takes the pointer and passes clicks on through its
// attached signal.
Rectangle {
    id: button

    property string title
    property string symbol
    property color fill
    property color foreground
    signal clicked()

    objectName: "swipeAction"
    color: fill
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: button.clicked()
    T.SwipeDelegate.onClicked: button.clicked()

    PointerCursor { isEnabled: true }

    ColumnLayout {
        anchors.centerIn: parent
        spacing: Units.xxs
        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: button.symbol
            size: Units.iconL
            color: button.foreground
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: button.title
            textFormat: Text.PlainText
            font: Typography.captionMedium
            color: button.foreground
        }
    }
}

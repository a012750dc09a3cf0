import QtQuick
import QtQuick.Layouts
import Quillmere

// Key caps in a 52-point column and what they do; read out as the keys
// joined by "and", then the text.
RowLayout {
    id: row

    property var keys: []
    property string text

    spacing: Units.l
    Accessible.role: Accessible.StaticText
    Accessible.name: keys.join(" and ") + ": " + text

    Item {
        Layout.preferredWidth: 52
        Layout.preferredHeight: caps.implicitHeight
        Accessible.ignored: true
        Row {
            id: caps
            spacing: Units.xxs
            Repeater {
                model: row.keys
                Kbd {
                    required property string modelData
                    keys: modelData
                }
            }
        }
    }
    Text {
        Layout.fillWidth: true
        text: row.text
        textFormat: Text.PlainText
        font: Typography.text
        color: Theme.primaryText
        Accessible.ignored: true
    }
}

import QtQuick
import QtQuick.Layouts
import Quillmere

// Avatars at three sizes: a photo, a brand logo on white, and initials from
// a name, from an address, and "?" for a name without letters; then the
// contacts access control in both states.
Rectangle {
    color: Theme.windowBackground
    width: column.implicitWidth + 48
    height: column.implicitHeight + 48

    readonly property var senders: [
        { name: "Mira Olsen", email: "mira@sample.test" },
        { name: "", email: "noreply@ember.test" },
        { name: "Ann Lee", email: "ann.lee@nowhere.invalid" },
        { name: "", email: "jonas.berg@nowhere.invalid" },
        { name: "42 Labs", email: "team@labs42.invalid" },
        { name: "1234", email: "1234@nowhere.invalid" }
    ]

    ColumnLayout {
        id: column
        x: 24
        y: 24
        spacing: 18

        Repeater {
            model: [24, 40, 64]
            delegate: ColumnLayout {
                id: sizeRow
                required property int modelData
                spacing: Units.s
                SectionLabel { text: "Size " + sizeRow.modelData + ": photo, logo, Ann Lee, jonas.berg@…, 42 Labs, 1234" }
                Row {
                    spacing: Units.xl
                    Repeater {
                        model: senders
                        delegate: Avatar {
                            required property var modelData
                            name: modelData.name
                            email: modelData.email
                            size: sizeRow.modelData
                        }
                    }
                }
            }
        }

        SectionLabel { text: "Contacts access: not answering, answering" }
        Row {
            spacing: Units.xxxl
            ContactsAccessButton {
                access: QtObject {
                    property bool isOn: false
                    property string title: "Allow Access…"
                    function requestAccess() {}
                }
            }
            ContactsAccessButton {
                access: QtObject {
                    property bool isOn: true
                    property string title: "On"
                    function requestAccess() {}
                }
            }
        }
    }
}

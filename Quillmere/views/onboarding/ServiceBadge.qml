import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// A provider's logo in a small white circle with a ring and a faint shadow;
// its tooltip names the provider. Not read out on its own.
Item {
    id: badge

    property string provider
    property string name

    implicitWidth: 34
    implicitHeight: 34
    Accessible.ignored: true

    Shadow {
        anchors.fill: parent
        radius: width / 2
        blur: 2
        strength: 0.05
        offsetY: 1
    }
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Theme.textBackground
        border.width: Units.hairline
        border.color: Theme.separator
    }
    ProviderLogo {
        anchors.centerIn: parent
        provider: badge.provider
        size: 18
    }
    HoverHandler { id: hover }
    Controls.ToolTip.visible: hover.hovered
    Controls.ToolTip.text: badge.name
}

import QtQuick
import Quillmere

// A mail provider's logo, or the server symbol when it has none.
Item {
    id: logo

    property string provider
    property real size: 24
    readonly property string source: DesignImages.logoSource(provider)

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Image {
        objectName: "providerLogoImage"
        anchors.fill: parent
        visible: logo.source.length > 0
        source: logo.source
        sourceSize: Qt.size(logo.size * 2, logo.size * 2)
        fillMode: Image.PreserveAspectFit
        smooth: true
    }
    Icon {
        objectName: "providerLogoFallback"
        anchors.centerIn: parent
        visible: logo.source.length === 0
        name: "server.rack"
        size: logo.size * 0.7
        color: Theme.tertiaryText
    }
}

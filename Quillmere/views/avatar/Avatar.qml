import QtQuick
import Quillmere

// The round sender picture: the store's picture when it has one, otherwise
// the sender's initials on the same grey gradient for everyone. A picture
// that arrives later replaces the initials by itself.
Item {
    id: avatar

    property string name
    property string email
    property real size: 32
    // Passing the revision makes this binding follow every new picture.
    readonly property string pictureSource: AvatarPictures.source(name, email, AvatarPictures.revision)

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size
    Accessible.ignored: true

    Rectangle {
        objectName: "avatarInitials"
        anchors.fill: parent
        radius: width / 2
        visible: picture.status !== Image.Ready
        gradient: Gradient {
            GradientStop { position: 0; color: AvatarPictures.gradientTop }
            GradientStop { position: 1; color: AvatarPictures.gradientBottom }
        }

        Text {
            anchors.centerIn: parent
            text: AvatarPictures.initials(avatar.name, avatar.email)
            textFormat: Text.PlainText
            color: AvatarPictures.initialsColor
            font: Typography.system(avatar.size * 0.38, Font.DemiBold)
        }
    }

    Image {
        id: picture
        objectName: "avatarPicture"
        anchors.fill: parent
        source: avatar.pictureSource
        sourceSize: Qt.size(Math.ceil(avatar.size * DesignImages.pixelRatio),
                            Math.ceil(avatar.size * DesignImages.pixelRatio))
        fillMode: Image.PreserveAspectCrop
        smooth: true
        cache: false
        visible: status === Image.Ready
    }

    // The ring, drawn inside the edge.
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.color: AvatarPictures.ringColor
        border.width: 0.5
    }
}

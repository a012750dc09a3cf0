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
    readonly property bool hasPicture: pictureSource !== ""

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size
    Accessible.ignored: true

    // The picture, or the initials on their disc with its ring: one image
    // either way, the initials' shared by every avatar with the same letters.
    Image {
        id: image
        objectName: "avatarImage"
        anchors.fill: parent
        source: avatar.hasPicture ? avatar.pictureSource
                                  : AvatarPictures.initialsSource(avatar.name, avatar.email, avatar.size)
        sourceSize: Qt.size(Math.ceil(avatar.size * DesignImages.pixelRatio),
                            Math.ceil(avatar.size * DesignImages.pixelRatio))
        fillMode: Image.PreserveAspectCrop
        smooth: true
        // A picture may change under its key; the initials' images never do.
        cache: !avatar.hasPicture
    }

    // A picture's ring, drawn inside the edge.
    Rectangle {
        anchors.fill: parent
        visible: avatar.hasPicture
        radius: width / 2
        color: "transparent"
        border.color: AvatarPictures.ringColor
        border.width: 0.5
    }
}

import QtQuick
import QtQuick.Layouts
import Quillmere

// The body of an expanded message: the loading placeholder, the HTML page
// (with the remote-images offer, on a white card when on paper), or the
// plain text with live links. Only the one of these shown exists.
Item {
    id: body

    required property MessageViewModel message
    // The body is on screen (the message is expanded).
    property bool active: true
    // Nothing is still loading: text, or a page that has laid out.
    readonly property bool settled: message.bodyKind === "plain"
                                    || (message.bodyKind === "html" && rich.item !== null && rich.item.ready)

    objectName: "messageBody"
    implicitHeight: message.bodyKind === "loading" ? loading.implicitHeight
                  : message.bodyKind === "plain" ? plain.implicitHeight
                  : rich.implicitHeight

    Loader {
        id: loading
        width: body.width
        active: body.message.bodyKind === "loading"
        sourceComponent: TextSkeleton {}
    }

    Loader {
        id: plain
        width: body.width
        active: body.message.bodyKind === "plain"
        // Its width as it is made: the loader sizes its item only once the
        // item is complete, and every block would be laid out at no width
        // first, then again at this one.
        sourceComponent: PlainBody { width: body.width; message: body.message }
    }

    Loader {
        id: rich
        width: body.width
        active: body.message.bodyKind === "html"
        sourceComponent: ColumnLayout {
            readonly property bool ready: webBlock.ready
            spacing: Units.l

            RemoteImagesBanner {
                Layout.fillWidth: true
                visible: body.message.showsRemoteBanner
                onLoad: body.message.loadImages()
            }

            // The page, invisible and 160 points tall until it has laid out;
            // the placeholder above it meanwhile.
            Item {
                id: webBlock
                objectName: "webBlock"
                readonly property bool ready: web.item ? web.item.isReady : false
                Layout.fillWidth: true
                implicitHeight: ready ? web.height : 160

                Rectangle {
                    width: parent.width
                    height: web.height
                    radius: Units.radiusControl
                    visible: web.active
                    color: body.message.onPaper ? "white" : "transparent"
                }
                Loader {
                    id: web
                    active: body.message.inlineResolved && body.active
                    width: parent.width
                    height: item && item.isReady ? Math.max(item.pageHeight, 1) : 160
                    opacity: webBlock.ready ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutQuad } }
                    sourceComponent: MessageWebView {
                        html: body.message.webHTML
                        allowsRemoteContent: body.message.remoteAllowed
                        onPaper: body.message.onPaper
                    }
                }
                TextSkeleton {
                    objectName: "webPlaceholder"
                    y: 4
                    width: parent.width
                    opacity: webBlock.ready ? 0 : 1
                    visible: opacity > 0
                    Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutQuad } }
                }
            }
        }
    }
}

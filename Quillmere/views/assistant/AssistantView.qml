import QtQuick
import QtQuick.Layouts
import Quillmere

// The assistant pane: its title bar, then the empty state while the chat
// has no turns, else the transcript with the question box docked under it.
// Every link activated inside goes to the pane's model, which opens
// citations and hands web and mail links to the desktop.
Rectangle {
    id: view

    required property AppModel model
    // The pane's model; the screens reach it.
    readonly property AssistantPaneModel pane: paneModel

    objectName: "assistantView"
    color: Theme.textBackground

    AssistantPaneModel {
        id: paneModel
        app: view.model
    }

    function focusField() {
        if (paneModel.showsTranscript)
            dockedBox.focusField()
        else
            emptyState.questionBox.focusField()
    }

    // The window takes the pane's title while it shows.
    Binding {
        target: view.Window.window
        when: view.visible && view.Window.window !== null
        property: "title"
        value: "Assistant"
    }

    Component.onCompleted: paneModel.appeared()
    onVisibleChanged: if (visible) paneModel.appeared()

    Connections {
        target: paneModel
        function onFocusRequested() { Qt.callLater(view.focusField) }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        AssistantHeader {
            Layout.fillWidth: true
            pane: paneModel
            app: view.model
        }
        Hairline { Layout.fillWidth: true }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            AssistantEmptyState {
                id: emptyState
                objectName: "assistantEmptyState"
                anchors.fill: parent
                visible: !paneModel.showsTranscript
                pane: paneModel
            }

            ColumnLayout {
                anchors.fill: parent
                visible: paneModel.showsTranscript
                spacing: 0

                AssistantTranscript {
                    objectName: "assistantTranscript"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    pane: paneModel
                    app: view.model
                    onLinkActivated: (link) => paneModel.openCitation(link)
                }
                QuestionBox {
                    id: dockedBox
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: Math.min(760, parent.width) - 80
                    Layout.bottomMargin: Units.xxl
                    pane: paneModel
                }
            }
        }
    }
}

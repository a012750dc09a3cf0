import QtQuick
import QtQuick.Window
import Quillmere

// The add-account sheet: a modal window over the main window, at least 600
// by 680, holding the setup wizard from the address step while the
// application model is adding an account. Closing it is the user's cancel.
Window {
    id: sheet

    required property AppModel model
    signal dismissed()

    title: "Add Account"
    flags: Qt.Dialog
    modality: Qt.WindowModal
    width: 600
    height: 680
    minimumWidth: 600
    minimumHeight: 680
    color: Theme.windowBackground
    visible: model.isAddingAccount

    // From its file: a start loads none of the wizard's types.
    Loader {
        objectName: "sheetWizard"
        anchors.fill: parent
        active: sheet.visible
        Component.onCompleted: setSource("OnboardingView.qml", { model: sheet.model, isSheet: true })
    }

    FocusRing {
        anchors.fill: parent
    }

    onClosing: sheet.dismissed()
}

import QtQuick
import Quillmere
import QuillmereScreens

// One state of the setup wizard for the screens: the first-run window's
// content or the add-account sheet, over a sample flow. Drawn once the
// page has settled in.
Item {
    id: screen

    property string sample
    property bool isSheet: false
    property bool settled: false

    width: isSheet ? 600 : 1000
    height: isSheet ? 680 : 860

    SetupSample {
        id: setup
        name: screen.sample
    }
    OnboardingView {
        anchors.fill: parent
        model: null
        flow: setup.flow
        isSheet: screen.isSheet
    }
    Timer {
        interval: 1400
        running: true
        onTriggered: screen.settled = true
    }
}

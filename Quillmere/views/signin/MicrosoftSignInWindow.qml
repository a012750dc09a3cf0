import QtQuick
import QtQuick.Window
import QtWebEngine
import Quillmere

// Microsoft's sign-in page in a window of its own (WebSignInWindow drives
// it): a private profile made for this one sign-in, page scripts on because
// Microsoft's page needs them, links to schemes nobody registered refused
// so nothing reaches the desktop's URL handlers, certificate errors refused
// and no further windows opened. The page is loaded from C++ once the view
// runs in the private profile.
Window {
    id: window

    property WebEngineProfile signInProfile

    title: "Sign in with Microsoft"
    width: 480
    height: 640
    minimumWidth: 360
    minimumHeight: 480
    color: Theme.windowBackground

    WebEngineView {
        id: view
        objectName: "signInView"
        anchors.fill: parent
        profile: window.signInProfile
        settings.javascriptEnabled: true
        settings.javascriptCanOpenWindows: false
        settings.localContentCanAccessFileUrls: false
        settings.pluginsEnabled: false
        settings.unknownUrlSchemePolicy: WebEngineSettings.DisallowUnknownUrlSchemes
        onCertificateError: (error) => error.rejectCertificate()
        // A request left unanswered opens nothing.
        onNewWindowRequested: (request) => {}
    }

    Rectangle {
        objectName: "signInProgress"
        anchors.top: parent.top
        anchors.left: parent.left
        height: 2
        width: parent.width * view.loadProgress / 100
        visible: view.loading
        color: Theme.accent
    }
}

import QtQuick
import Quillmere

// The HTML body of one message as a locked-down page (MessageWebHost): no
// page scripts, remote content only when allowed, links to the desktop's
// browser or mail handler, reached by Tab and ringed in the window's focus
// colour. The owner binds pageHeight and isReady and sizes the body from
// them; the colours follow the theme unless on paper.
MessageWebHost {
    objectName: "messageWebHost"
    dark: Theme.dark
    focusColor: Theme.accent
    Accessible.role: Accessible.Document
    Accessible.name: qsTr("Message body")
}

import QtQuick

// Remote images off: the banner offers them for this message only.
MessageScreen {
    remoteImages: false
    messages: [{ name: "remote", expanded: true }]
}

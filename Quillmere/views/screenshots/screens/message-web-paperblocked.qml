import QtQuick

// On paper with remote content blocked.
MessageWebScreen {
    allowsRemoteContent: false
    onPaper: true
}

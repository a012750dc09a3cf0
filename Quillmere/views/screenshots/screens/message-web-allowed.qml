import QtQuick

// The newsletter with remote content allowed: the banner loads.
MessageWebScreen {
    allowsRemoteContent: true
}

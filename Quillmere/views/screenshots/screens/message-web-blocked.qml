import QtQuick

// The newsletter with remote content blocked: no banner, no pixel.
MessageWebScreen {
    allowsRemoteContent: false
}

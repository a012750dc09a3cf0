import QtQuick

// The newsletter on paper: light colours and 16 px padding whatever the
// appearance, on a white card.
MessageWebScreen {
    allowsRemoteContent: true
    onPaper: true
}

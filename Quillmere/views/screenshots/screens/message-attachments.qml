import QtQuick

// Attachment tiles: file-type icons, a long name cut in the middle, sizes
// (zero in words), the generic icon for an unknown type; inline parts hidden.
MessageScreen {
    messages: [{ name: "attachments", expanded: true }]
}

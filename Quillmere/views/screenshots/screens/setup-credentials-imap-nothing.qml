import QtQuick
SetupScreen { sample: "credentials-imap-nothing" }

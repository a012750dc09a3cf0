import QtQuick
SetupScreen { sample: "credentials-imap-found" }

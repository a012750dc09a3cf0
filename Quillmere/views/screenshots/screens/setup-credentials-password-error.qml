import QtQuick
SetupScreen { sample: "credentials-password-error" }

import QtQuick
SetupScreen { sample: "credentials-proton" }

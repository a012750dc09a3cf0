import QtQuick
SetupScreen { sample: "credentials-gmail" }

import QtQuick
SetupScreen { sample: "credentials-elsewhere" }

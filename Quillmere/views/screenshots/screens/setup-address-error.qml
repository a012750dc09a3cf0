import QtQuick
SetupScreen { sample: "address-error" }

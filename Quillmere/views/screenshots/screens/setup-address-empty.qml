import QtQuick
SetupScreen { sample: "address-empty" }

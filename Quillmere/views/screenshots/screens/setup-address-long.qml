import QtQuick
SetupScreen { sample: "address-long" }

import QtQuick
SetupScreen { sample: "address-lookup" }

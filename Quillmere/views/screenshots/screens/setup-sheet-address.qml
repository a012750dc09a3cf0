import QtQuick
SetupScreen { sample: "address-empty"; isSheet: true }

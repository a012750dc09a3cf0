import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// The sheet that creates a folder (a label on Gmail) or renames one: name,
// account, parent and colour, progress while the server works, and the
// failure sentence under the form. The sheet model decides; this lays out.
ColumnLayout {
    id: sheetView

    required property FolderSheetModel sheet

    objectName: "folderSheetView"
    width: 420 - 48
    spacing: 0

    function focusName() { nameField.forceActiveFocus() }

    RowLayout {
        Layout.fillWidth: true
        Layout.bottomMargin: Units.xxl
        spacing: Units.l
        Rectangle {
            implicitWidth: 36
            implicitHeight: 36
            radius: 9
            color: Theme.accentSoftFill
            Icon {
                objectName: "folderSheetSymbol"
                anchors.centerIn: parent
                name: sheetView.sheet.symbol
                size: Units.iconXl
                color: Theme.accent
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Units.xxxs
            Text {
                objectName: "folderSheetTitle"
                Layout.fillWidth: true
                text: sheetView.sheet.title
                textFormat: Text.PlainText
                font: Typography.title3
                color: Theme.primaryText
                elide: Text.ElideRight
            }
            Text {
                objectName: "folderSheetSubtitle"
                Layout.fillWidth: true
                text: sheetView.sheet.subtitle
                textFormat: Text.PlainText
                font: Typography.footnote
                color: Theme.tertiaryText
                wrapMode: Text.Wrap
                lineHeightMode: Text.FixedHeight
                lineHeight: Typography.lineHeight(font)
            }
        }
    }

    GridLayout {
        Layout.fillWidth: true
        columns: 2
        columnSpacing: Units.l
        rowSpacing: Units.m

        Text {
            Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
            text: "Name"
            font: Typography.text
            color: Theme.primaryText
        }
        FieldStyle {
            id: nameField
            objectName: "folderSheetName"
            Layout.fillWidth: true
            text: sheetView.sheet.name
            placeholderText: sheetView.sheet.placeholder
            font: Typography.text
            fieldHeight: Units.controlHeight
            onTextEdited: sheetView.sheet.name = text
            onAccepted: sheetView.sheet.save()
        }

        Text {
            visible: sheetView.sheet.showsAccountPicker
            Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
            text: "Account"
            font: Typography.text
            color: Theme.primaryText
        }
        PickerField {
            objectName: "folderSheetAccount"
            visible: sheetView.sheet.showsAccountPicker
            Layout.fillWidth: true
            model: sheetView.sheet.accountOptions
            textRole: "title"
            valueRole: "id"
            currentIndex: sheetView.sheet.accountIndex
            onActivated: (index) => sheetView.sheet.accountID = valueAt(index)
        }

        Text {
            visible: !sheetView.sheet.isRenaming
            Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
            text: "Inside"
            font: Typography.text
            color: Theme.primaryText
        }
        PickerField {
            objectName: "folderSheetParent"
            visible: !sheetView.sheet.isRenaming
            Layout.fillWidth: true
            model: sheetView.sheet.parentOptions
            textRole: "title"
            valueRole: "id"
            currentIndex: sheetView.sheet.parentIndex
            onActivated: (index) => sheetView.sheet.parentID = valueAt(index)
        }

        Text {
            Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
            text: "Colour"
            font: Typography.text
            color: Theme.primaryText
        }
        Row {
            spacing: Units.xs
            Repeater {
                model: sheetView.sheet.swatches
                delegate: ColorSwatch {
                    required property var modelData
                    objectName: "swatch-" + (modelData.name || "none")
                    colorName: modelData.name
                    title: modelData.title
                    isChosen: sheetView.sheet.colorName === modelData.name
                    onClicked: {
                        sheetView.sheet.colorName = modelData.name
                        // A click takes no keyboard: Return still creates.
                        if (!activeFocus) nameField.forceActiveFocus()
                    }
                }
            }
        }
    }

    RowLayout {
        visible: sheetView.sheet.error.length > 0
        Layout.fillWidth: true
        Layout.topMargin: Units.l
        spacing: Units.xs
        Icon {
            Layout.alignment: Qt.AlignTop
            name: "exclamationmark.triangle.fill"
            size: Units.iconS
            color: Theme.danger
        }
        Text {
            objectName: "folderSheetError"
            Layout.fillWidth: true
            text: sheetView.sheet.error
            textFormat: Text.PlainText
            font: Typography.footnote
            color: Theme.danger
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Typography.lineHeight(font)
        }
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: Units.xxl
        spacing: Units.s
        Item { Layout.fillWidth: true }
        SecondaryButtonStyle {
            objectName: "folderSheetCancel"
            text: "Cancel"
            onClicked: sheetView.sheet.cancel()
        }
        PrimaryButtonStyle {
            objectName: "folderSheetConfirm"
            text: sheetView.sheet.isWorking ? "" : sheetView.sheet.confirmTitle
            implicitWidth: sheetView.sheet.isWorking ? 60 + leftPadding + rightPadding : contentItem.implicitWidth + leftPadding + rightPadding
            enabled: sheetView.sheet.canSave
            onClicked: sheetView.sheet.save()
            Controls.BusyIndicator {
                anchors.centerIn: parent
                visible: sheetView.sheet.isWorking
                running: visible
                width: 16
                height: 16
            }
        }
    }

    Shortcut {
        sequences: [StandardKey.Cancel]
        onActivated: sheetView.sheet.cancel()
    }
}

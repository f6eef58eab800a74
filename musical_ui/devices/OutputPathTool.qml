import QtQuick
import QtQuick.Layouts
import com.fernwhistlestudios.brix_ui

// Creates or edits one output path: its name and the device that plays it. OK hands the name and the
// device's identifier to createPathRequest (create mode) or changePathRequest (edit mode) and closes.
EditTool {
    id: root

    property var deviceList: []
    // The device of the path being edited; kept while no device of the list is chosen (a device that
    // is not connected now has no row).
    property string storedDeviceId: ""

    signal createPathRequest(string pathName, string pathDevice)
    signal changePathRequest(string pathName, string pathDevice)

    // The row of deviceList with that identifier; -1 when none has it.
    function deviceRow(deviceId) {
        for (var row = 0; row < deviceList.length; ++row) {
            if (deviceList[row].id === deviceId)
                return row
        }
        return -1
    }

    // Opens the tool on a name and the identifier of a device ("" for the default device).
    function openTool(edit, pathName, deviceId) {
        isEdit = edit
        nameInput.text = pathName
        storedDeviceId = deviceId
        deviceBox.currentIndex = deviceRow(deviceId)
        visible = true
        nameInput.forceActiveFocus()
    }

    function accept() {
        const device = deviceBox.currentIndex < 0 ? storedDeviceId : deviceBox.currentValue
        if (isEdit)
            changePathRequest(nameInput.text, device)
        else
            createPathRequest(nameInput.text, device)
        close()
    }

    width: 250
    height: 250
    title: isEdit ? qsTr("Edit Output Path") : qsTr("Create Output Path")

    ColumnLayout {
        anchors.top: root.topSpacer.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 15
        anchors.topMargin: 0
        spacing: 8

        Text {
            text: qsTr("Output Path Name")
            font: root.theme.default_font
            color: root.theme.default_text_color
        }
        RecessedTextInput {
            id: nameInput
            objectName: "nameInput"
            Layout.fillWidth: true
            implicitHeight: 30
        }
        Text {
            text: qsTr("Output Device")
            font: root.theme.default_font
            color: root.theme.default_text_color
        }
        CustomComboBox {
            id: deviceBox
            objectName: "deviceBox"
            Layout.fillWidth: true
            model: root.deviceList
            textRole: "name"
            valueRole: "id"
        }
        Item { Layout.fillHeight: true }
        StandardEditButtons {
            objectName: "editButtons"
            Layout.fillWidth: true
            onOkayClicked: root.accept()
            onCancelClicked: root.close()
        }
    }
}

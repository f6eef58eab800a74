import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import com.fernwhistlestudios.brix_ui

// A text panel shown in a view of its own: a heading (the title; none while it is empty) and the
// message on the theme's background inside a margin, wrapped to the panel's width and scrolled when it
// is longer than the room left, with an "OK" button under it. OK and Escape emit close().
Item {
    id: root

    property alias title: heading.text
    property alias text: message.text

    signal close()

    width: 500
    height: 500
    focus: true

    Keys.onEscapePressed: root.close()

    BrixTheme { id: theme }

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        color: theme.default_bg_color_popup
    }
    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        Text {
            id: heading
            objectName: "heading"
            Layout.fillWidth: true
            visible: text !== ""
            wrapMode: Text.Wrap
            color: theme.light_text_color
            font.pixelSize: theme.default_font.pixelSize + 1
            font.bold: true
        }
        Flickable {
            id: scrollArea
            objectName: "scrollArea"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: message.height
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: CustomScrollBar {
                objectName: "scrollBar"
                visible: scrollArea.contentHeight > scrollArea.height
            }

            Text {
                id: message
                objectName: "message"
                // Room for the scroll bar is kept whether it shows or not, so the text never runs under it.
                width: scrollArea.width - 28
                verticalAlignment: Text.AlignTop
                wrapMode: Text.Wrap
                font: theme.default_font
                color: theme.default_text_color
            }
        }
        FlatButton {
            objectName: "okButton"
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("OK")
            isDefault: true
            onClicked: root.close()
        }
    }
}

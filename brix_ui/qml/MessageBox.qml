import QtQuick
import QtQuick.Controls
import com.fernwhistlestudios.brix_ui

// A text panel shown in a view of its own: the message on the theme's background inside a margin,
// wrapped to the panel's width and scrolled when it is longer than the panel. It has no buttons;
// Escape emits close().
Item {
    id: root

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
    Flickable {
        id: scrollArea
        objectName: "scrollArea"
        anchors.fill: parent
        anchors.margins: 16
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
}

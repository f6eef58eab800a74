import QtQuick
import QtQuick.Controls
import com.fernwhistlestudios.brix_ui

// A checkable square text button drawn as an outline in its control colour when checked. It shows
// shownChecked, its owner's state: a click toggles it and asks the owner (clicked()), then the button
// shows the owner's answer again, so a change the owner refuses springs back.
AbstractButton {
    id: control

    property color controlColor: "#26a5de"
    property string toolTipText: ""
    property bool shownChecked: false

    checked: shownChecked
    onToggled: checked = Qt.binding(() => control.shownChecked)

    readonly property color borderColor: {
        var color = control.enabled && control.checked ? control.controlColor : "#333333"
        return control.enabled && control.hovered ? Qt.lighter(color, 1.5) : color
    }
    readonly property color fillColor: {
        if (!control.enabled)
            return "#333333"
        var color = control.checked ? Qt.darker(control.controlColor, 4) : theme.default_bg_color
        return control.hovered ? Qt.lighter(color, 1.25) : color
    }
    readonly property color textColor: {
        if (!control.enabled)
            return "dimgray"
        var color = control.checked ? control.borderColor : "gray"
        return control.hovered && !control.checked ? Qt.lighter(color, 1.5) : color
    }

    BrixTheme { id: theme }

    text: "M"
    checkable: true
    padding: 2
    font: theme.small_font
    implicitWidth: Math.max(implicitContentWidth, implicitContentHeight) + leftPadding + rightPadding + 2
    implicitHeight: implicitWidth

    background: Rectangle {
        objectName: "outline"
        radius: 4
        border.width: 1
        border.color: control.borderColor
        color: control.fillColor
    }

    contentItem: Text {
        objectName: "caption"
        text: control.text
        font: control.font
        color: control.textColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    BrixToolTip {
        delay: 500
        text: control.toolTipText
        visible: control.hovered && control.toolTipText !== ""
    }
}

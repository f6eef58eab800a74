import QtQuick
import com.fernwhistlestudios.brix_ui
import QtQuick.Controls

// The plain text button of every dialog and form, with default and cancel colourings. Return and Enter
// click it while it has the focus, as Space does: the key reaches neither the window's own Return
// handler nor a Return shortcut, so Return on a focused Cancel cancels. A key held down clicks once:
// the program's filter of held keys drops their auto-repeats, so a held Return on Delete deletes one.
Button {
    id: control

    property bool isDefault: false
    property bool isCancel: false
    property bool highVisMode: false
    property color normalColor: isDefault ? "#26a5de" : (isCancel ? "#de2926" : "#525252")
    property color hoverColor: Qt.lighter(normalColor, 1.25)
    property color activeColor: Qt.lighter(normalColor, 0.64)
    property color backgroundColorToUse: enabled ? normalColor : Qt.lighter("#525252", 0.8)
    property alias toolTip: tip
    property alias imageSource: image.source
    property bool hasImageSource: image.source.toString() !== ""

    BrixTheme { id: theme }

    font: theme.default_font
    focusPolicy: Qt.StrongFocus
    implicitHeight: highVisMode ? 35 : 25
    implicitWidth: implicitContentWidth + (highVisMode ? 35 : 25)

    Keys.onShortcutOverride: event => event.accepted = event.key === Qt.Key_Return || event.key === Qt.Key_Enter
    // Return and Enter click on the press; Space, the button's own key, presses on the key's press and
    // clicks on its release.
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    background: Rectangle {
        radius: 3
        color: control.enabled && (control.hovered || control.activeFocus)
               ? (control.down ? control.activeColor : control.hoverColor)
               : control.backgroundColorToUse
    }

    contentItem: Item {
        implicitWidth: content.implicitWidth
        implicitHeight: content.implicitHeight

        Row {
            id: content
            anchors.centerIn: parent
            spacing: 6

            Image {
                id: image
                anchors.verticalCenter: parent.verticalCenter
                visible: control.hasImageSource
                fillMode: Image.PreserveAspectFit
            }
            Text {
                id: caption
                objectName: "caption"
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                font: control.font
                horizontalAlignment: Text.AlignHCenter
                color: !control.enabled ? Qt.lighter("silver", 1.5) : (control.down ? "silver" : "white")
                opacity: control.enabled ? 1.0 : 0.3
            }
        }
    }

    FocusHighlight {
        visible: control.activeFocus
    }

    BrixToolTip {
        id: tip
        delay: 500
        visible: control.hovered && text !== ""
    }
}

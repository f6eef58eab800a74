import QtQuick
import com.fernwhistlestudios.brix_ui
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects

// The large glossy icon button of the transport bar. Holding it for `shortPressAndHoldDelay` ms emits
// shortPressAndHold(); the release that follows still emits clicked(). Return clicks it while it has the
// focus, as Space does; a key held down clicks once (the program's filter of held keys drops its repeats).
Button {
    id: control

    property var imageSource
    property var toggledOnImageSource
    property bool toggled: false
    property bool colorToggledOn: false
    property bool radiant: false
    property bool showText: false
    property color textColor: "silver"
    property bool showDownChevron: false
    property int pressOffsetX: 2
    property int pressOffsetY: 4
    property int shortPressAndHoldDelay: 500
    property alias toolTip: tip
    property double lightScale: 1.2
    property color radiantColor: "green"

    signal shortPressAndHold()

    readonly property bool tinted: toggled && colorToggledOn && enabled
    readonly property bool drawnInSoftware: GraphicsInfo.api === GraphicsInfo.Software

    BrixTheme { id: theme }

    font: theme.default_font
    focusPolicy: Qt.TabFocus
    implicitHeight: 52
    implicitWidth: implicitHeight

    Keys.onReturnPressed: control.clicked()
    onPressed: holdTimer.restart()
    onReleased: holdTimer.stop()
    onCanceled: holdTimer.stop()

    Timer {
        id: holdTimer
        interval: control.shortPressAndHoldDelay
        onTriggered: control.shortPressAndHold()
    }

    contentItem: ColumnLayout {
        spacing: 0

        Item { Layout.fillHeight: true }

        Item {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22

            Image {
                id: icon
                objectName: "icon"
                x: control.pressed ? control.pressOffsetX : 0
                y: control.pressed ? control.pressOffsetY : 0
                width: parent.width
                height: parent.height
                fillMode: Image.PreserveAspectFit
                opacity: control.enabled && !control.pressed ? 1.0 : 0.5
                source: control.toggled && control.toggledOnImageSource
                        ? control.toggledOnImageSource : (control.imageSource ?? "")
            }
            // The blue of a toggled icon. The software scene graph draws no shader effect: there the
            // icon is filled with the colour that the effect gives the program's icons (#d8d8d8).
            Colorize {
                objectName: "toggledTint"
                anchors.fill: icon
                source: icon
                hue: 0.547
                saturation: 0.82
                lightness: -0.3
                visible: control.tinted && !control.drawnInSoftware
            }
            IconImage {
                objectName: "toggledTintInSoftware"
                anchors.fill: icon
                source: icon.source
                sourceSize: icon.sourceSize
                fillMode: icon.fillMode
                opacity: icon.opacity
                color: Qt.hsla(0.547, 0.82, 0.7 * Qt.color("#d8d8d8").hslLightness, 1)
                visible: control.tinted && control.drawnInSoftware
            }
        }

        Text {
            Layout.fillWidth: true
            visible: control.showText
            text: control.text
            font: theme.default_font
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            color: control.pressed ? Qt.lighter(control.textColor, 0.75) : control.textColor
            opacity: control.enabled ? 1.0 : 0.3
        }

        Item { Layout.fillHeight: true }
    }

    background: Item {
        Rectangle {
            id: face
            objectName: "face"
            readonly property color topColor: !control.enabled ? "#181818"
                                            : control.pressed ? Qt.lighter(Qt.lighter("#181818", 0.4), 1.5)
                                            : control.hovered ? Qt.lighter(Qt.lighter("#181818", 0.6), 1.5)
                                            : "black"
            readonly property color bottomColor: control.pressed ? Qt.lighter(Qt.lighter("#282828", 0.8), 1.5)
                                                                 : Qt.lighter("#222222", 1.5)
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.0; color: face.topColor }
                GradientStop { position: 1.0; color: face.bottomColor }
            }
        }
        // The face coloured in HSL as a colourising effect does it (hue and saturation set, the
        // lightness of each point moved towards white by `lightness`). The face is a gradient of
        // greys, so the colourised face is the gradient of its colourised stops: plain rectangles,
        // which every scene graph draws, the software one too.
        Rectangle {
            id: glow
            objectName: "radiantGlow"
            property real hue: 0.547
            readonly property real saturation: 0.87
            readonly property real lightness: 0.10
            function colourised(grey) {
                return Qt.hsla(hue, saturation, grey.hslLightness + (1 - grey.hslLightness) * lightness, 1)
            }
            anchors.fill: face
            visible: control.radiant && control.enabled
            gradient: Gradient {
                GradientStop { position: 0.0; color: glow.colourised(face.topColor) }
                GradientStop { position: 1.0; color: glow.colourised(face.bottomColor) }
            }

            // The hue swings from 0.547 to 0.58 and back every 1600 ms in steps of 400 ms: two or
            // three frames a second instead of one per screen refresh, as a window redrawn in
            // software costs a large part of a core for every frame.
            Timer {
                objectName: "radiantGlowStepper"
                readonly property real low: 0.547
                readonly property real high: 0.58
                readonly property int stepsPerSwing: 2
                property int step: 0
                interval: 400
                repeat: true
                running: glow.visible
                onRunningChanged: {
                    step = 0
                    glow.hue = low
                }
                onTriggered: {
                    step = (step + 1) % (2 * stepsPerSwing)
                    const rising = step <= stepsPerSwing ? step : 2 * stepsPerSwing - step
                    glow.hue = low + (high - low) * rising / stepsPerSwing
                }
            }
        }
        FocusHighlight {
            visible: control.activeFocus
        }
    }

    Image {
        objectName: "downChevron"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: control.pressed ? control.pressOffsetX : control.pressOffsetX + 3
        anchors.bottomMargin: control.pressed ? control.pressOffsetY : control.pressOffsetY + 3
        visible: control.showDownChevron
        source: control.showDownChevron ? "qrc:/images/arrow_drop_down.svg" : ""
        opacity: control.enabled && !control.pressed ? 1.0 : 0.5
    }

    BrixToolTip {
        id: tip
        delay: 500
        visible: control.hovered && text !== ""
    }
}

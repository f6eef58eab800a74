import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import com.fernwhistlestudios.brix_ui

// The mixer: the click volume, the reset button and (when shown) tempo scale and transposition, then
// one section per row of mixerModel with its tracks. The controller sets mixerModel,
// clickVolumeControlValueScaledDb, drawnModel and drawnSong, and notice, and listens to the signals.
// A change of a track or a section is asked for once, with the song and the track id (or section) its
// row was drawn for; the controls then show the model's value, which the controller writes only once
// the engine has taken the change, so a refused change springs back.
//
// A new mixerModel (another song) makes new rows, which the window lays out only for its next frame:
// until then they lie where the old rows were drawn, and a press there would land on a track the
// operator never saw. So they take no press until the controller reports them drawn (drawnModel: the
// window has shown a frame that holds them); meanwhile a press on the mixer's rows changes nothing and
// is reported as aimed at the song drawn (the controller holds back the keys that reach them meanwhile,
// at the window, and reports them the same way). They look as they are from their first frame on: only
// the presses and keys are held back, not their look. The general settings (click volume, tempo scale,
// transposition, reset) keep their places and act at any time; the reset asks for the song drawn.
Item {
    id: root

    property var mixerModel: null
    property bool showTempoScale: false
    property bool showTranspose: false
    property bool showClickVolume: true
    property real prevTempoScale: 0
    property real prevTranspose: 0
    property alias clickVolumeControlValueScaledDb: clickSlider.value
    property real minClickVolumeDB: -15.0
    // The model whose rows the window has drawn (null once deleted) and its song.
    property var drawnModel: null
    property string drawnSong: ""
    // Why the operator's last change was not made; shown under the general settings.
    property string notice: ""
    readonly property bool rowsDrawn: mixerModel !== null && mixerModel === drawnModel

    signal clickVolumeSet(double valueDB)
    signal tempoScaleSet(double value)
    signal transposeSet(double value)
    signal resetMixerClicked(string song)
    signal muteTrackRequested(string song, int trackId, bool value)
    signal soloTrackRequested(string song, int trackId, bool value)
    // volumeScaledDb: the fader's control value.
    signal volumeTrackRequested(string song, int trackId, double volumeScaledDb)
    signal panTrackRequested(string song, int trackId, double pan)
    signal instrumentTrackRequested(string song, int trackId, int program)
    // section: the section's row in the song's mixer model.
    signal muteSectionRequested(string song, int section, bool value)
    signal soloSectionRequested(string song, int section, bool value)
    // A press on the rows while those of mixerModel were not yet drawn: it was aimed at the rows of
    // `song` ("" before any were drawn).
    signal pressOnRowsNotDrawn(string song)

    // "+" before a value that is not negative.
    function signedText(value) {
        return (value >= 0 ? "+" : "") + value
    }

    BrixTheme { id: theme }

    Rectangle {
        anchors.fill: parent
        color: theme.default_bg_color
    }

    Flickable {
        id: flick
        objectName: "mixerScroll"
        anchors.fill: parent
        anchors.margins: 6
        contentWidth: width
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: CustomScrollBar {
            policy: flick.contentHeight > flick.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        ColumnLayout {
            id: column
            width: flick.width - (flick.contentHeight > flick.height ? 24 : 0)
            spacing: 8

            MixerSection {
                id: generalSettings
                objectName: "generalSettings"
                Layout.fillWidth: true
                title: root.showTempoScale || root.showTranspose ? qsTr("General Settings") : ""

                GridLayout {
                    Layout.fillWidth: true
                    columns: 3
                    columnSpacing: 8
                    rowSpacing: 6

                    Text {
                        objectName: "clickVolumeLabel"
                        visible: root.showClickVolume
                        text: qsTr("Click Volume")
                        font: theme.default_font
                        color: theme.light_text_color

                        HoverHandler { id: clickLabelHover }
                        BrixToolTip {
                            delay: 500
                            text: qsTr("Click volume cannot be muted")
                            visible: clickLabelHover.hovered
                        }
                    }
                    BrixCustomVolumeSlider {
                        id: clickSlider
                        objectName: "clickVolumeSlider"
                        visible: root.showClickVolume
                        Layout.fillWidth: true
                        Layout.minimumWidth: 80
                        Layout.maximumWidth: 160
                        from: Math.exp(root.minClickVolumeDB / 25)
                        to: 1.0
                        value: 1.0
                        onMoved: root.clickVolumeSet(25 * Math.log(value))
                    }
                    RowLayout {
                        spacing: 8
                        Text {
                            objectName: "clickVolumeText"
                            visible: root.showClickVolume
                            Layout.preferredWidth: 55
                            text: (25 * Math.log(clickSlider.value)).toFixed(1) + " dB"
                            font: theme.default_font
                            color: theme.default_text_color
                        }
                        FlatButton {
                            objectName: "resetMixer"
                            text: qsTr("Reset Mixer")
                            onClicked: root.resetMixerClicked(root.drawnSong)
                        }
                    }

                    Text {
                        visible: root.showTempoScale
                        text: qsTr("Tempo Scale")
                        font: theme.default_font
                        color: theme.light_text_color
                    }
                    BrixCustomSlider {
                        id: tempoScaleSlider
                        objectName: "tempoScaleSlider"
                        visible: root.showTempoScale
                        Layout.fillWidth: true
                        Layout.minimumWidth: 80
                        Layout.maximumWidth: 160
                        from: -50
                        to: 50
                        value: 0
                        stepSize: 1
                        snapMode: Slider.SnapAlways
                        sliderStep: 1
                        zeroMark: 0
                        onMoved: {
                            if (value !== root.prevTempoScale) {
                                root.prevTempoScale = value
                                root.tempoScaleSet(value)
                            }
                        }
                    }
                    Text {
                        objectName: "tempoScaleText"
                        visible: root.showTempoScale
                        text: root.signedText(tempoScaleSlider.value) + "%"
                        font: theme.default_font
                        color: theme.default_text_color
                    }

                    Text {
                        visible: root.showTranspose
                        text: qsTr("Transpose")
                        font: theme.default_font
                        color: theme.light_text_color
                    }
                    BrixCustomSlider {
                        id: transposeSlider
                        objectName: "transposeSlider"
                        visible: root.showTranspose
                        Layout.fillWidth: true
                        Layout.minimumWidth: 80
                        Layout.maximumWidth: 160
                        from: -6
                        to: 6
                        value: 0
                        stepSize: 1
                        snapMode: Slider.SnapAlways
                        sliderStep: 1
                        zeroMark: 0
                        onMoved: {
                            if (value !== root.prevTranspose) {
                                root.prevTranspose = value
                                root.transposeSet(value)
                            }
                        }
                    }
                    Text {
                        objectName: "transposeText"
                        visible: root.showTranspose
                        text: root.signedText(transposeSlider.value)
                        font: theme.default_font
                        color: theme.default_text_color
                    }

                    // Its two lines are kept whether or not there is a notice, so the rows below never
                    // move under the pointer when one comes or goes.
                    Text {
                        id: noticeText
                        objectName: "mixerNotice"
                        Layout.columnSpan: 3
                        Layout.fillWidth: true
                        Layout.preferredHeight: 2 * fontMetrics.lineSpacing + 2
                        text: root.notice
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        verticalAlignment: Text.AlignTop
                        font: theme.default_font
                        color: "#e8a33d"

                        FontMetrics {
                            id: fontMetrics
                            font: theme.default_font
                        }
                    }
                }
            }

            // The rows of mixerModel; until they are drawn, rowsNotDrawn takes the presses on them.
            ColumnLayout {
                id: sections
                objectName: "mixerSections"
                Layout.fillWidth: true
                spacing: 8

                Repeater {
                    model: root.mixerModel
                    delegate: MixerSectionInstruments {
                        // Set once from the section's row: the song it was drawn for.
                        required property var model
                        required property int index
                        required property string song

                        Layout.fillWidth: true
                        title: model.name
                        tooltip: model.tooltip
                        tracksModel: model.tracksModel
                        isMuted: model.isMuted
                        isSolo: model.isSolo
                        onMuteClicked: root.muteSectionRequested(song, index, !isMuted)
                        onSoloClicked: root.soloSectionRequested(song, index, !isSolo)
                        onMuteTrack: (trackId, value) => root.muteTrackRequested(song, trackId, value)
                        onSoloTrack: (trackId, value) => root.soloTrackRequested(song, trackId, value)
                        onVolumeTrack: (trackId, value) => root.volumeTrackRequested(song, trackId, value)
                        onPanTrack: (trackId, value) => root.panTrackRequested(song, trackId, value)
                        onInstrumentTrack: (trackId, value) => root.instrumentTrackRequested(song, trackId, value)
                    }
                }
            }
        }
    }

    // Takes the presses and wheel turns on the rows while those of mixerModel are not yet drawn; those
    // on the general settings, which never move, go on to them.
    MouseArea {
        objectName: "rowsNotDrawn"
        anchors.fill: parent
        visible: !root.rowsDrawn
        acceptedButtons: Qt.AllButtons
        function onGeneralSettings(x, y) {
            const point = mapToItem(generalSettings, x, y)
            return generalSettings.contains(point)
        }
        onPressed: mouse => {
            if (onGeneralSettings(mouse.x, mouse.y)) {
                mouse.accepted = false
                return
            }
            root.pressOnRowsNotDrawn(root.drawnSong)
        }
        onWheel: wheel => wheel.accepted = !onGeneralSettings(wheel.x, wheel.y)
    }

    // A notice stays for a while, then makes room for the next.
    onNoticeChanged: if (notice !== "") noticeTimer.restart()
    Timer {
        id: noticeTimer
        interval: 8000
        onTriggered: root.notice = ""
    }
}

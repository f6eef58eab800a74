#pragma once

#include <MixerController.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>
#include <source_location>
#include <string>
#include <utility>

class Interface;
class QKeyEvent;
class QQmlEngine;
class QQuickItem;
class QQuickWindow;
class StringValueListModel;
class TarnwickInterface;

namespace brix {
class AppSettings;
}

namespace brix::qt {

class FrameShownWatch;
class MixerModel;
class MixerSectionItem;
class MixerTrackItem;
class MixerTracksModel;

// MixerControllerTW: the mixer of the product. It builds the mixer model of the current song from the
// engine's mixer (tracks in two sections, "Instruments" and "Vocal Parts", each track with mute,
// solo, program, pan and volume), sets it as the view's "mixerModel", and turns every change the view
// asks for into one call of the engine's mixer: track and section mute and solo (a solo silences every
// track not soloed through the muted-by-other-solo flag), volume, pan, program, the click volume
// (also kept in the application settings), the mixer reset, tempo scale and transposition. The click
// volume is the engine's for the run: the engine gives it to every song it loads, so a new mixer only
// hands it the settings' value when the engine has another.
//
// Values: a fader's control value s gives dB = 25 ln s; a gain of dB decibels is the MIDI level
// 127 e^(0.0575 dB), and every level, pan and program sent is held to 0-127.
//
// One road from a control to the engine: the view asks once, with the song its row was drawn for
// and the track id (or section); the engine makes the change only for that song, checked under the
// lock a song load takes, and refuses it when it has loaded another song (an attacca, a song step).
// The model shows what the engine took: it is written once the engine has made the change, so after
// a refused or failed change the view's controls go back to the values they showed. It reads the
// engine's values of its song in one call (the song's whole mix, when built and after a reset), which
// the engine refuses, like a change, once it has loaded another song: it never shows a value of that
// song. A refusal is told in the mixer itself ("notice") and written to the error log, naming both
// songs: no dialog stops the operator in the middle of a number. Any other failure is a "Mixer Error"
// dialog.
//
// "Shown" belongs to a frame: the view's rows of a new model count as drawn ("drawnModel",
// "drawnSong") once the window has shown a frame that holds them (FrameShownWatch), and then the
// controller reports them shown (rowsShown, after they take presses); until then the view takes the
// presses on its rows and reports them (onPressOnRowsNotDrawn_). Keys likewise: until then a key
// that reaches a control of the rows (Tab lets the focus reach them) changes nothing and is told as
// such a press; Tab and Shift+Tab still move the focus, and a modifier alone passes. The new rows
// replace those the view showed: an operator's action under way on those (a fader or a dial held, a
// button pressed, a program list open) ends there, and is told as such a press.
//
// The engine must be a TarnwickInterface; any other leaves the controller inert (no model, no
// connections, nothing sent). The main window makes a new controller for every loaded song: the new
// one sets its model on the view, then the old one is deleted, and its model and lists go through the
// event loop (deleteLater), so no view binding meets a freed object.
// Owner: the main window controller. Thread: GUI thread only.
class MixerControllerTW : public MixerController {
    Q_OBJECT

public:
    MixerControllerTW(QObject* mixerView, QQmlEngine* qmlEngine, std::shared_ptr<Interface> engine,
                      std::shared_ptr<brix::AppSettings> settings);
    ~MixerControllerTW() override;

    // The model the view shows; null while inert.
    MixerModel* GetMixerModel() const { return model_; }

    bool RowsShown() const override;
    // The view's window: holds back the keys that reach its rows before they are drawn.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void SetTrackProgram(int trackId, int program, const QString& text) override;
    void SetAppSettings(std::shared_ptr<brix::AppSettings> settings) override;

public slots:
    // The view's changes, each with the song its row (for a reset, the mixer) was drawn for.
    void instrumentTrackRequested(const QString& song, int trackId, int value);
    void muteTrackRequested(const QString& song, int trackId, bool value);
    void muteSectionRequested_(const QString& song, int index, bool value);
    void onClickVolumeSet_(double valueDB);
    void onTempoScaleSet_(double value);
    void onTransposeSet_(double value);
    void onResetClicked_(const QString& song);
    void panTrackRequested(const QString& song, int trackId, double value);
    void soloTrackRequested(const QString& song, int trackId, bool value);
    void soloSectionRequested_(const QString& song, int index, bool value);
    // volumeScaledDb: the fader's control value.
    void volumeTrackRequested(const QString& song, int trackId, double volumeScaledDb);
    // A press, or a key, on the mixer's rows before the window had drawn them: it was aimed at the rows
    // of `song` (empty when none were drawn yet). Nothing is changed; the operator is told.
    void onPressOnRowsNotDrawn_(const QString& song);

private:
    using ListPointer = std::shared_ptr<StringValueListModel>;

    // Shows the click volume of the settings on the view's slider (none: the slider stays) and gives it
    // to the engine when the engine has another (none: silence).
    void ShowClickVolumeSetting_();
    // Whether a control of the rows the view shows is held down or has its list open.
    bool ActionUnderWayOnRows_() const;
    // Whether the key goes to a control of rows the window has not drawn: the focus is on one of the
    // view's rows and the view holds them back (it shows no frame with them yet).
    bool KeyToRowsNotDrawn_(const QKeyEvent& key) const;
    void WireView_();
    // Builds the instrument lists and a new model of the song the engine reports loaded, from that
    // song's mix read in one call, and sets it on the view. When the engine has loaded another song
    // meanwhile the read is refused: the model has no rows and the refusal is told (Refuse_).
    void Build_();
    // Shows the engine's values of this mixer's song in the model's rows, in place, from its mix read
    // in one call. Throws MixerSongChangedError when the engine has loaded another song (the model
    // still shows what it took of this one).
    void ShowEngineValues_();
    // Runs an operator's change of a song's mix: `change` calls the engine and then writes what it
    // took into the model. A refusal is told (Refuse_); another failure is a "Mixer Error". After
    // either the model shows the engine's values again.
    template <class Change>
    void ChangeMix_(Change&& change, const std::source_location& where = std::source_location::current());
    // Tells the operator in the mixer that a change was not made, and records it.
    void Refuse_(const std::string& message);
    // What the engine took, in the track's row (nothing when the model has no such track); a flag
    // also in its section's state, which all(tracks) gives.
    void ShowTrackValue_(int trackId, const QVariant& value, int role);
    void ShowTrackFlag_(int trackId, bool value, int trackRole, int sectionRole, bool (MixerTracksModel::*all)() const);
    // The section that holds the track and the track's row in it; {null, -1} when none does.
    std::pair<MixerSectionItem*, int> FindTrack_(int trackId) const;
    // A section's group mute or solo: `set` gets the ids of the tracks whose flag differs from value;
    // then those rows and the section show value. An index outside the sections is reported through
    // error().
    template <class Set>
    void SetGroup_(const QString& song, int index, bool value, bool MixerTrackItem::*trackFlag, int trackRole,
                   int sectionRole, Set&& set);

    std::shared_ptr<TarnwickInterface> engine_;
    std::shared_ptr<brix::AppSettings> settings_;
    // The number of the song whose mix the model shows.
    std::string song_;
    // Deleted through the event loop when replaced or when the controller goes.
    MixerModel* model_ = nullptr;
    ListPointer instruments_;
    ListPointer drumSets_;
    ListPointer vocals_;
    // Tells when the window has drawn the model's rows; null without a view item.
    std::unique_ptr<FrameShownWatch> drawn_;
    // The view's item that holds the rows (null without a view item) and the window it shows in.
    QPointer<QQuickItem> rows_;
    QPointer<QQuickWindow> window_;
};

}  // namespace brix::qt

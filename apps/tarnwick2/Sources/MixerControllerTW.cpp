#include "MixerControllerTW.h"

#include <AppSettings.h>
#include <FrameShownWatch.h>
#include <GeneralMidiNames.h>
#include <MixerModel.h>
#include <MixerTracksModel.h>
#include <StringValueListModel.h>

#include <MixerSongChangedError.h>
#include <MixerTypes.h>
#include <brix_tarnwick/TarnwickInterface.h>

#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace brix::qt {

namespace {

const char* const kMixerErrorTitle = "Mixer Error";
const char* const kChangeRefusedTitle = "Mixer Change Refused";
const char* const kNoticeProperty = "notice";
const char* const kSectionErrorTitle = "Error Muting Section";
const char* const kSectionErrorMessage = "A section mute request was issued for a section that does not exist.";

// The MIDI level of a gain in decibels (the constant as the mixer has always used it).
double MidiLevelOfDecibels(double decibels)
{
    return 127.0 * std::exp(0.0575 * decibels);
}

// A value for the player: truncated and held to 0-127, so it never wraps around a byte; not a number
// gives 0.
std::uint8_t MidiByte(double value)
{
    if (std::isnan(value) || value <= 0.0)
        return 0;
    if (value >= 127.0)
        return 127;
    return static_cast<std::uint8_t>(value);
}

std::uint16_t TrackId(int trackId)
{
    return static_cast<std::uint16_t>(trackId);
}

std::shared_ptr<StringValueListModel> MakeList(const std::vector<gm::InstrumentEntry>& entries)
{
    // Views may still hold a list being replaced: it goes through the event loop.
    std::shared_ptr<StringValueListModel> list(new StringValueListModel,
                                               [](StringValueListModel* model) { model->deleteLater(); });
    gm::AddEntries(*list, entries);
    return list;
}

// The track's values as the view shows them, from the engine's mix of its song.
void ReadTrack(MixerTrackItem& track, const TrackMix& values)
{
    track.isMuted = values.isMuted;
    track.isSolo = values.isSoloed;
    track.pan = static_cast<float>(2.0 * (values.pan / 127.0) - 1.0);
    track.volumeScaledDb =
        values.volume == 0 ? 0.0F : static_cast<float>(std::exp(std::log(values.volume / 127.0) / 0.0575 / 25.0));
    track.instrument = values.programId;
}

// The section's row in the model.
int RowOf(const MixerModel& model, const MixerSectionItem* section)
{
    return static_cast<int>(model.Sections().indexOf(section));
}

}  // namespace

MixerControllerTW::MixerControllerTW(QObject* mixerView, QQmlEngine* qmlEngine, std::shared_ptr<Interface> engine,
                                     std::shared_ptr<brix::AppSettings> settings)
    : MixerController(mixerView, qmlEngine), engine_(std::dynamic_pointer_cast<TarnwickInterface>(std::move(engine)))
{
    if (!engine_)
        return;
    if (auto* item = qobject_cast<QQuickItem*>(mixerView)) {
        rows_ = item->findChild<QQuickItem*>(QStringLiteral("mixerSections"));
        window_ = item->window();
        if (window_)
            window_->installEventFilter(this);
        drawn_ = std::make_unique<FrameShownWatch>(item->window());
        connect(drawn_.get(), &FrameShownWatch::shown, this, [this] {
            if (QObject* view = GetQmlObject()) {
                view->setProperty("drawnModel", QVariant::fromValue(static_cast<QObject*>(model_)));
                view->setProperty("drawnSong", QString::fromStdString(song_));
            }
            // The rows take presses; then whoever waits for them.
            emit rowsShown();
        });
    }
    // This mixer's rows replace those the view shows: an operator's action under way on them ends.
    const bool cutOff = ActionUnderWayOnRows_();
    const QString drawnSong = mixerView != nullptr ? mixerView->property("drawnSong").toString() : QString();
    SetAppSettings(std::move(settings));
    Build_();
    if (cutOff)
        onPressOnRowsNotDrawn_(drawnSong);
}

bool MixerControllerTW::RowsShown() const
{
    return !drawn_ || drawn_->Shown();
}

bool MixerControllerTW::eventFilter(QObject* /*watched*/, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (!KeyToRowsNotDrawn_(key))
        return false;
    // Held back, release and repeats too; the operator is told once per press.
    if (event->type() == QEvent::KeyPress && !key.isAutoRepeat())
        onPressOnRowsNotDrawn_(GetQmlObject()->property("drawnSong").toString());
    return true;
}

bool MixerControllerTW::KeyToRowsNotDrawn_(const QKeyEvent& key) const
{
    switch (key.key()) {
    // Moving the focus changes nothing; a modifier alone is part of another key.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return false;
    default: break;
    }
    const QObject* view = GetQmlObject();
    if (rows_.isNull() || window_.isNull() || view == nullptr || view->property("rowsDrawn").toBool())
        return false;
    return rows_->isAncestorOf(window_->activeFocusItem());
}

bool MixerControllerTW::ActionUnderWayOnRows_() const
{
    if (rows_.isNull())
        return false;
    // A control held (a button, a fader or a dial pressed) or a list open (a combo box is down).
    std::vector<QQuickItem*> open{rows_.data()};
    while (!open.empty()) {
        QQuickItem* item = open.back();
        open.pop_back();
        if (item->property("pressed").toBool() || item->property("down").toBool())
            return true;
        const QList<QQuickItem*> children = item->childItems();
        open.insert(open.end(), children.begin(), children.end());
    }
    return false;
}

MixerControllerTW::~MixerControllerTW()
{
    if (model_ != nullptr)
        model_->deleteLater();
}

void MixerControllerTW::SetAppSettings(std::shared_ptr<brix::AppSettings> settings)
{
    settings_ = std::move(settings);
    if (!engine_)
        return;
    ShowClickVolumeSetting_();
    WireView_();
}

void MixerControllerTW::ShowClickVolumeSetting_()
{
    std::uint8_t level = 0;
    if (settings_) {
        const double decibels = 20.0 * std::log10(settings_->GetClickVolumeLinear());
        if (QObject* view = GetQmlObject()) {
            // The slider's range ends at 1 (0 dB); a stored gain that is not a number shows as silence.
            const double scaled = std::exp(decibels / 25.0);
            view->setProperty("clickVolumeControlValueScaledDb", std::isnan(scaled) ? 0.0 : std::min(scaled, 1.0));
        }
        level = MidiByte(MidiLevelOfDecibels(decibels));
    }
    // The engine keeps the click volume and gives it to every song it loads: it is told only what it
    // does not have yet (the first mixer of a run, other settings).
    if (engine_->GetClickVolume() != level)
        engine_->SetClickVolume(level);
}

void MixerControllerTW::WireView_()
{
    QObject* view = GetQmlObject();
    if (view == nullptr)
        return;
    connect(view, SIGNAL(clickVolumeSet(double)), this, SLOT(onClickVolumeSet_(double)), Qt::UniqueConnection);
    connect(view, SIGNAL(tempoScaleSet(double)), this, SLOT(onTempoScaleSet_(double)), Qt::UniqueConnection);
    connect(view, SIGNAL(transposeSet(double)), this, SLOT(onTransposeSet_(double)), Qt::UniqueConnection);
    connect(view, SIGNAL(resetMixerClicked(QString)), this, SLOT(onResetClicked_(QString)), Qt::UniqueConnection);
    connect(view, SIGNAL(muteTrackRequested(QString, int, bool)), this, SLOT(muteTrackRequested(QString, int, bool)),
            Qt::UniqueConnection);
    connect(view, SIGNAL(soloTrackRequested(QString, int, bool)), this, SLOT(soloTrackRequested(QString, int, bool)),
            Qt::UniqueConnection);
    connect(view, SIGNAL(volumeTrackRequested(QString, int, double)), this,
            SLOT(volumeTrackRequested(QString, int, double)), Qt::UniqueConnection);
    connect(view, SIGNAL(panTrackRequested(QString, int, double)), this, SLOT(panTrackRequested(QString, int, double)),
            Qt::UniqueConnection);
    connect(view, SIGNAL(instrumentTrackRequested(QString, int, int)), this,
            SLOT(instrumentTrackRequested(QString, int, int)), Qt::UniqueConnection);
    connect(view, SIGNAL(muteSectionRequested(QString, int, bool)), this,
            SLOT(muteSectionRequested_(QString, int, bool)), Qt::UniqueConnection);
    connect(view, SIGNAL(soloSectionRequested(QString, int, bool)), this,
            SLOT(soloSectionRequested_(QString, int, bool)), Qt::UniqueConnection);
    connect(view, SIGNAL(pressOnRowsNotDrawn(QString)), this, SLOT(onPressOnRowsNotDrawn_(QString)),
            Qt::UniqueConnection);
}

void MixerControllerTW::Build_()
{
    const std::vector<gm::InstrumentEntry> programs = gm::BuildProgramList();
    ListPointer instruments = MakeList(programs);
    ListPointer drumSets = MakeList(gm::BuildDrumSetList());
    ListPointer vocals = MakeList(programs);

    // The song the engine reports loaded, and its mix read in one call. A song loaded in between
    // refuses the read: the model has no rows and the operator is told; the engine's report of that
    // load makes the loaded song's mixer.
    std::string song = engine_->GetCurrentSongNumber();
    auto model = std::make_unique<MixerModel>(QString::fromStdString(song));
    SongMix mix;
    try {
        mix = engine_->GetSongMix(song);
    } catch (const MixerSongChangedError& refused) {
        Refuse_(refused.what());
    }
    auto instrumentSection = std::make_unique<MixerSectionItem>(QStringLiteral("Instruments"), QString());
    auto vocalSection = std::make_unique<MixerSectionItem>(
        QStringLiteral("Vocal Parts"), QStringLiteral("Virtual instrument representation of vocal parts"));

    for (const auto& [id, values] : mix.tracks) {
        const bool vocal = values.isVocalTrack;
        auto track = std::make_unique<MixerTrackItem>();
        track->name = QString::fromStdString(values.name);
        track->trackId = id;
        ReadTrack(*track, values);
        track->allowInstrumentChanges = vocal;
        track->instrumentModel = id == 9 ? drumSets.get() : (vocal ? vocals.get() : instruments.get());
        (vocal ? vocalSection : instrumentSection)->tracksModel->AddTrack(std::move(track));
    }
    for (auto* section : {&instrumentSection, &vocalSection}) {
        MixerTracksModel& tracks = *(*section)->tracksModel;
        if (tracks.rowCount() == 0)
            continue;
        (*section)->isMuted = tracks.AllMuted();
        (*section)->isSolo = tracks.AllSoloed();
        model->AddSection(section->release());
    }

    MixerModel* previous = std::exchange(model_, model.release());
    song_ = std::move(song);
    instruments_ = std::move(instruments);
    drumSets_ = std::move(drumSets);
    vocals_ = std::move(vocals);
    if (QObject* view = GetQmlObject()) {
        view->setProperty("mixerModel", QVariant::fromValue(static_cast<QObject*>(model_)));
        if (drawn_)
            drawn_->Mark();
    }
    if (previous != nullptr)
        previous->deleteLater();
}

void MixerControllerTW::ShowEngineValues_()
{
    if (model_ == nullptr)
        return;
    const SongMix mix = engine_->GetSongMix(song_);
    for (MixerSectionItem* section : model_->Sections()) {
        MixerTracksModel& tracks = *section->tracksModel;
        for (int row = 0; row < tracks.rowCount(); ++row) {
            MixerTrackItem& track = *tracks.Tracks()[static_cast<std::size_t>(row)];
            ReadTrack(track, mix.tracks.at(TrackId(track.trackId)));
            tracks.NotifyRowChanged(row);
        }
        section->isMuted = tracks.AllMuted();
        section->isSolo = tracks.AllSoloed();
        model_->NotifySectionChanged(RowOf(*model_, section));
    }
}

std::pair<MixerSectionItem*, int> MixerControllerTW::FindTrack_(int trackId) const
{
    if (model_ != nullptr) {
        for (MixerSectionItem* section : model_->Sections()) {
            const int row = section->tracksModel->RowOfTrack(trackId);
            if (row >= 0)
                return {section, row};
        }
    }
    return {nullptr, -1};
}

template <class Change>
void MixerControllerTW::ChangeMix_(Change&& change, const std::source_location& where)
{
    bool made = false;
    Guarded(
        kMixerErrorTitle,
        [&] {
            try {
                change();
                made = true;
            } catch (const MixerSongChangedError& refused) {
                Refuse_(refused.what());
            }
        },
        where);
    if (made)
        return;
    // The failure or refusal is already told; an engine that fails here too is only recorded, and one
    // that has loaded another song leaves the model as it was until that song's mixer is made.
    try {
        ShowEngineValues_();
    } catch (const MixerSongChangedError&) {
    } catch (const std::exception& e) {
        LogGuardedFailure(SlotName(where), kMixerErrorTitle, e.what());
    }
}

void MixerControllerTW::Refuse_(const std::string& message)
{
    LogShownFailure(kChangeRefusedTitle, message);
    if (QObject* view = GetQmlObject()) {
        // Cleared first, so that the same words again are a new notice and stay their full time.
        view->setProperty(kNoticeProperty, QString());
        view->setProperty(kNoticeProperty, QString::fromStdString(message));
    }
}

void MixerControllerTW::SetTrackProgram(int trackId, int program, const QString& /*text*/)
{
    const auto [section, row] = FindTrack_(trackId);
    if (section == nullptr)
        return;
    // A report that arrives after the engine moved on to another song is not about the song shown
    // (that song's own mixer reads its programs when it is built).
    if (engine_->GetCurrentSongNumber() != song_)
        return;
    MixerTracksModel& tracks = *section->tracksModel;
    tracks.setData(tracks.index(row, 0), program, MixerTracksModel::InstrumentRole);
}

void MixerControllerTW::instrumentTrackRequested(const QString& song, int trackId, int value)
{
    ChangeMix_([&] {
        const auto [section, row] = FindTrack_(trackId);
        MixerTracksModel* tracks = section != nullptr ? section->tracksModel : nullptr;
        // The program shown is the one in force: choosing it again sends nothing (it would become the
        // user's own choice).
        if (tracks != nullptr && tracks->Tracks()[static_cast<std::size_t>(row)]->instrument == value)
            return;
        const std::uint8_t program = MidiByte(value);
        engine_->SetTrackProgramId(song.toStdString(), TrackId(trackId), program);
        if (tracks != nullptr)
            tracks->setData(tracks->index(row, 0), program, MixerTracksModel::InstrumentRole);
    });
}

void MixerControllerTW::ShowTrackValue_(int trackId, const QVariant& value, int role)
{
    const auto [section, row] = FindTrack_(trackId);
    if (section != nullptr)
        section->tracksModel->setData(section->tracksModel->index(row, 0), value, role);
}

void MixerControllerTW::ShowTrackFlag_(int trackId, bool value, int trackRole, int sectionRole,
                                       bool (MixerTracksModel::*all)() const)
{
    const auto [section, row] = FindTrack_(trackId);
    if (section == nullptr)
        return;
    MixerTracksModel& tracks = *section->tracksModel;
    tracks.setData(tracks.index(row, 0), value, trackRole);
    model_->setData(model_->index(RowOf(*model_, section), 0), (tracks.*all)(), sectionRole);
}

void MixerControllerTW::muteTrackRequested(const QString& song, int trackId, bool value)
{
    ChangeMix_([&] {
        engine_->SetTracksAreMuted(song.toStdString(), {TrackId(trackId)}, value);
        ShowTrackFlag_(trackId, value, MixerTracksModel::IsMutedRole, MixerModel::IsMutedRole,
                       &MixerTracksModel::AllMuted);
    });
}

void MixerControllerTW::soloTrackRequested(const QString& song, int trackId, bool value)
{
    ChangeMix_([&] {
        engine_->SetTracksAreSoloed(song.toStdString(), {TrackId(trackId)}, value);
        ShowTrackFlag_(trackId, value, MixerTracksModel::IsSoloRole, MixerModel::IsSoloRole,
                       &MixerTracksModel::AllSoloed);
    });
}

template <class Set>
void MixerControllerTW::SetGroup_(const QString& song, int index, bool value, bool MixerTrackItem::*trackFlag,
                                  int trackRole, int sectionRole, Set&& set)
{
    if (model_ == nullptr || index < 0 || index >= model_->Sections().size()) {
        emit error(kSectionErrorMessage, kSectionErrorTitle);
        return;
    }
    ChangeMix_([&] {
        MixerTracksModel& tracks = *model_->Sections().at(index)->tracksModel;
        std::vector<int> rows;
        std::vector<std::uint16_t> differing;
        for (int row = 0; row < tracks.rowCount(); ++row) {
            const MixerTrackItem& track = *tracks.Tracks()[static_cast<std::size_t>(row)];
            if (track.*trackFlag != value) {
                rows.push_back(row);
                differing.push_back(TrackId(track.trackId));
            }
        }
        set(song.toStdString(), differing, value);
        for (const int row : rows)
            tracks.setData(tracks.index(row, 0), value, trackRole);
        model_->setData(model_->index(index, 0), value, sectionRole);
    });
}

void MixerControllerTW::muteSectionRequested_(const QString& song, int index, bool value)
{
    SetGroup_(song, index, value, &MixerTrackItem::isMuted, MixerTracksModel::IsMutedRole, MixerModel::IsMutedRole,
              [this](const std::string& drawn, const std::vector<std::uint16_t>& ids, bool muted) {
                  engine_->SetTracksAreMuted(drawn, ids, muted);
              });
}

void MixerControllerTW::soloSectionRequested_(const QString& song, int index, bool value)
{
    SetGroup_(song, index, value, &MixerTrackItem::isSolo, MixerTracksModel::IsSoloRole, MixerModel::IsSoloRole,
              [this](const std::string& drawn, const std::vector<std::uint16_t>& ids, bool soloed) {
                  engine_->SetTracksAreSoloed(drawn, ids, soloed);
              });
}

void MixerControllerTW::onPressOnRowsNotDrawn_(const QString& song)
{
    Guarded(kMixerErrorTitle, [&] {
        const std::string loaded = engine_->GetCurrentSongNumber();
        if (song.isEmpty() || song.toStdString() == loaded)
            Refuse_("The mixer change was not made: the mixer had not yet drawn the tracks of song " + loaded + ".");
        else
            Refuse_(MixerSongChangedError(song.toStdString(), loaded).what());
    });
}

void MixerControllerTW::onClickVolumeSet_(double valueDB)
{
    Guarded(kMixerErrorTitle, [&] {
        engine_->SetClickVolume(MidiByte(MidiLevelOfDecibels(valueDB)));
        if (settings_) {
            settings_->SetClickVolumeLinear(std::pow(10.0, valueDB / 20.0));
            settings_->Save();
        }
    });
}

void MixerControllerTW::onTempoScaleSet_(double value)
{
    Guarded(kMixerErrorTitle, [&] {
        engine_->SetTempoScale(1.0 + 0.01 * value);
        engine_->UpdateOnce();
    });
}

void MixerControllerTW::onTransposeSet_(double value)
{
    Guarded(kMixerErrorTitle, [&] {
        engine_->SetTransposition(static_cast<int>(std::trunc(value)));
        engine_->UpdateOnce();
    });
}

void MixerControllerTW::onResetClicked_(const QString& song)
{
    // Before the window has drawn any rows the reset was aimed at none.
    if (song.isEmpty()) {
        onPressOnRowsNotDrawn_(song);
        return;
    }
    // The same tracks in the same rows: the model shows the defaults in place, so its rows stay drawn.
    ChangeMix_([&] {
        engine_->ResetMixerToDefaultSettings(song.toStdString());
        ShowEngineValues_();
    });
}

void MixerControllerTW::panTrackRequested(const QString& song, int trackId, double value)
{
    ChangeMix_([&] {
        const std::uint8_t pan = MidiByte((value + 1.0) * 0.5 * 127.0);
        engine_->SetTrackPan(song.toStdString(), TrackId(trackId), pan);
        // The dial where it was put, within its range; a value that is not a number shows the pan sent.
        ShowTrackValue_(trackId, std::isnan(value) ? 2.0 * (pan / 127.0) - 1.0 : std::clamp(value, -1.0, 1.0),
                        MixerTracksModel::PanRole);
    });
}

void MixerControllerTW::volumeTrackRequested(const QString& song, int trackId, double volumeScaledDb)
{
    ChangeMix_([&] {
        // The fader's decibels, 25 ln s (in single precision), as a MIDI level.
        const double decibels = 25.0 * static_cast<double>(std::log(static_cast<float>(volumeScaledDb)));
        engine_->SetTrackVolume(song.toStdString(), TrackId(trackId), MidiByte(MidiLevelOfDecibels(decibels)));
        // The fader where it was put, within its range; a value that is not a number sent silence.
        ShowTrackValue_(trackId, std::isnan(volumeScaledDb) ? 0.0 : std::clamp(volumeScaledDb, 0.0, 1.0),
                        MixerTracksModel::VolumeScaledDbRole);
    });
}

}  // namespace brix::qt

#include "MixerControllerTW.h"

#include <AppSettings.h>
#include <GeneralMidiNames.h>
#include <MixerModel.h>
#include <MixerTracksModel.h>
#include <StringValueListModel.h>

#include <brix_tarnwick/TarnwickInterface.h>

#include <QVariant>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace brix::qt {

namespace {

const char* const kMixerErrorTitle = "Mixer Error";
const char* const kChangeRefusedTitle = "Mixer Change Refused";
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

}  // namespace

MixerControllerTW::MixerControllerTW(QObject* mixerView, QQmlEngine* qmlEngine, std::shared_ptr<Interface> engine,
                                     std::shared_ptr<brix::AppSettings> settings)
    : MixerController(mixerView, qmlEngine), engine_(std::dynamic_pointer_cast<TarnwickInterface>(std::move(engine)))
{
    if (!engine_)
        return;
    SetAppSettings(std::move(settings));
    Build_();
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
    ApplyClickVolume_();
    WireView_();
}

void MixerControllerTW::ApplyClickVolume_()
{
    if (!settings_) {
        engine_->SetClickVolume(0);
        return;
    }
    const double decibels = 20.0 * std::log10(settings_->GetClickVolumeLinear());
    if (QObject* view = GetQmlObject()) {
        // The slider's range ends at 1 (0 dB); a stored gain that is not a number shows as silence.
        const double scaled = std::exp(decibels / 25.0);
        view->setProperty("clickVolumeControlValueScaledDb", std::isnan(scaled) ? 0.0 : std::min(scaled, 1.0));
    }
    engine_->SetClickVolume(MidiByte(MidiLevelOfDecibels(decibels)));
}

void MixerControllerTW::WireView_()
{
    QObject* view = GetQmlObject();
    if (view == nullptr)
        return;
    connect(view, SIGNAL(clickVolumeSet(double)), this, SLOT(onClickVolumeSet_(double)), Qt::UniqueConnection);
    connect(view, SIGNAL(tempoScaleSet(double)), this, SLOT(onTempoScaleSet_(double)), Qt::UniqueConnection);
    connect(view, SIGNAL(transposeSet(double)), this, SLOT(onTransposeSet_(double)), Qt::UniqueConnection);
    connect(view, SIGNAL(resetMixerClicked()), this, SLOT(onResetClicked_()), Qt::UniqueConnection);
    connect(view, SIGNAL(trackChangeRequested(QString, int, QString, QVariant)), this,
            SLOT(onTrackChangeRequested_(QString, int, QString, QVariant)), Qt::UniqueConnection);
    connect(view, SIGNAL(sectionChangeRequested(QString, int, QString, bool)), this,
            SLOT(onSectionChangeRequested_(QString, int, QString, bool)), Qt::UniqueConnection);
    connect(view, SIGNAL(pressOnRowsNotDrawn(QString)), this, SLOT(onPressOnRowsNotDrawn_(QString)),
            Qt::UniqueConnection);
}

void MixerControllerTW::Build_()
{
    const std::vector<gm::InstrumentEntry> programs = gm::BuildProgramList();
    ListPointer instruments = MakeList(programs);
    ListPointer drumSets = MakeList(gm::BuildDrumSetList());
    ListPointer vocals = MakeList(programs);

    // Read before the tracks: a song loaded while they are read counts as another song, so changes are
    // refused until the main window makes that song's mixer.
    std::string song = engine_->GetCurrentSongNumber();
    auto model = std::make_unique<MixerModel>(QString::fromStdString(song));
    auto instrumentSection = std::make_unique<MixerSectionItem>(QStringLiteral("Instruments"), QString());
    auto vocalSection = std::make_unique<MixerSectionItem>(
        QStringLiteral("Vocal Parts"), QStringLiteral("Virtual instrument representation of vocal parts"));

    for (const auto& [id, name] : engine_->GetTrackNamesByTrackId()) {
        const bool vocal = engine_->GetTrackIsVocalTrack(id);
        auto track = std::make_unique<MixerTrackItem>();
        track->name = QString::fromStdString(name);
        track->trackId = id;
        track->isMuted = engine_->GetTrackIsMuted(id);
        track->isSolo = engine_->GetTrackIsSoloed(id);
        track->pan = static_cast<float>(2.0 * (engine_->GetTrackPan(id) / 127.0) - 1.0);
        const std::uint8_t volume = engine_->GetTrackVolume(id);
        track->volumeScaledDb =
            volume == 0 ? 0.0F : static_cast<float>(std::exp(std::log(volume / 127.0) / 0.0575 / 25.0));
        track->instrument = engine_->GetTrackProgramId(id);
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
    Connect_();
    if (QObject* view = GetQmlObject())
        view->setProperty("mixerModel", QVariant::fromValue(static_cast<QObject*>(model_)));
    if (previous != nullptr)
        previous->deleteLater();
}

void MixerControllerTW::Connect_()
{
    for (MixerSectionItem* section : model_->Sections()) {
        MixerTracksModel* tracks = section->tracksModel;
        connect(tracks, &MixerTracksModel::instrumentTrackRequested, this,
                &MixerControllerTW::instrumentTrackRequested, Qt::UniqueConnection);
        connect(tracks, &MixerTracksModel::muteTrackRequested, this, &MixerControllerTW::muteTrackRequested,
                Qt::UniqueConnection);
        connect(tracks, &MixerTracksModel::panTrackRequested, this, &MixerControllerTW::panTrackRequested,
                Qt::UniqueConnection);
        connect(tracks, &MixerTracksModel::soloTrackRequested, this, &MixerControllerTW::soloTrackRequested,
                Qt::UniqueConnection);
        connect(tracks, &MixerTracksModel::volumeTrackRequested, this, &MixerControllerTW::volumeTrackRequested,
                Qt::UniqueConnection);
    }
    connect(model_, &MixerModel::muteSectionRequested, this, &MixerControllerTW::muteSectionRequested_,
            Qt::UniqueConnection);
    connect(model_, &MixerModel::soloSectionRequested, this, &MixerControllerTW::soloSectionRequested_,
            Qt::UniqueConnection);
}

MixerSectionItem* MixerControllerTW::SectionOf_(int trackId) const
{
    if (model_ == nullptr)
        return nullptr;
    for (MixerSectionItem* section : model_->Sections()) {
        if (section->tracksModel->RowOfTrack(trackId) >= 0)
            return section;
    }
    return nullptr;
}

int MixerControllerTW::RowOf_(const MixerSectionItem* section) const
{
    return static_cast<int>(model_->Sections().indexOf(section));
}

template <class Body>
void MixerControllerTW::ChangeShownSong_(Body&& body, const std::source_location& where)
{
    ChangeShownSong_(song_, std::forward<Body>(body), where);
}

template <class Body>
void MixerControllerTW::ChangeShownSong_(const std::string& drawn, Body&& body, const std::source_location& where)
{
    Guarded(
        kMixerErrorTitle,
        [&] {
            const std::string loaded = engine_->GetCurrentSongNumber();
            if (loaded != song_ || drawn != song_) {
                // The song the engine plays, or (when it is the one drawn) the song of this mixer.
                const std::string other = loaded != drawn ? loaded : song_;
                emit error("The mixer change was not made: song " + other +
                               " was loaded while the mixer showed song " + drawn + ".",
                           kChangeRefusedTitle);
                return;
            }
            body();
        },
        where);
}

void MixerControllerTW::SetTrackProgram(int trackId, int program, const QString& /*text*/)
{
    MixerSectionItem* section = SectionOf_(trackId);
    if (section == nullptr)
        return;
    // A report that arrives after the engine moved on to another song is not about the song shown:
    // nothing to show or send (that song's own mixer reads its programs when it is built).
    if (engine_->GetCurrentSongNumber() != song_)
        return;
    MixerTracksModel& tracks = *section->tracksModel;
    tracks.setData(tracks.index(tracks.RowOfTrack(trackId), 0), program, MixerTracksModel::InstrumentRole);
}

void MixerControllerTW::instrumentTrackRequested(int trackId, int value)
{
    ChangeShownSong_([&] {
        if (engine_->GetTrackProgramId(TrackId(trackId)) != value)
            engine_->SetTrackProgramId(TrackId(trackId), MidiByte(value));
    });
}

void MixerControllerTW::MuteTrack_(int trackId, bool value)
{
    engine_->SetTrackIsMuted(TrackId(trackId), value);
}

void MixerControllerTW::SoloTrack_(int trackId, bool value)
{
    engine_->SetTrackIsSoloed(TrackId(trackId), value);
    bool anySolo = value;
    for (MixerSectionItem* section : model_->Sections()) {
        for (const auto& track : section->tracksModel->Tracks())
            anySolo = anySolo || engine_->GetTrackIsSoloed(TrackId(track->trackId));
    }
    for (MixerSectionItem* section : model_->Sections()) {
        for (const auto& track : section->tracksModel->Tracks()) {
            const std::uint16_t id = TrackId(track->trackId);
            engine_->SetTrackIsMutedByOtherSolo(id, anySolo && !engine_->GetTrackIsSoloed(id));
        }
    }
}

void MixerControllerTW::muteTrackRequested(int trackId, bool value)
{
    ChangeShownSong_([&] {
        MuteTrack_(trackId, value);
        if (MixerSectionItem* section = SectionOf_(trackId)) {
            section->isMuted = section->tracksModel->AllMuted();
            model_->NotifySectionChanged(RowOf_(section));
        }
    });
}

void MixerControllerTW::soloTrackRequested(int trackId, bool value)
{
    ChangeShownSong_([&] {
        SoloTrack_(trackId, value);
        if (MixerSectionItem* section = SectionOf_(trackId)) {
            section->isSolo = section->tracksModel->AllSoloed();
            model_->NotifySectionChanged(RowOf_(section));
        }
    });
}

void MixerControllerTW::muteSectionRequested_(int index, bool value)
{
    SetGroup_(index, value, &MixerTrackItem::isMuted, &MixerSectionItem::isMuted, MixerTracksModel::IsMutedRole,
              &MixerControllerTW::MuteTrack_);
}

void MixerControllerTW::soloSectionRequested_(int index, bool value)
{
    SetGroup_(index, value, &MixerTrackItem::isSolo, &MixerSectionItem::isSolo, MixerTracksModel::IsSoloRole,
              &MixerControllerTW::SoloTrack_);
}

void MixerControllerTW::SetGroup_(int index, bool value, bool MixerTrackItem::*trackFlag,
                                  bool MixerSectionItem::*sectionFlag, int role,
                                  void (MixerControllerTW::*setTrack)(int, bool))
{
    if (model_ == nullptr || index < 0 || index >= model_->Sections().size()) {
        emit error(kSectionErrorMessage, kSectionErrorTitle);
        return;
    }
    ChangeShownSong_([&] {
        MixerSectionItem* section = model_->Sections().at(index);
        MixerTracksModel& tracks = *section->tracksModel;
        for (int row = 0; row < tracks.rowCount(); ++row) {
            MixerTrackItem& track = *tracks.Tracks()[static_cast<std::size_t>(row)];
            if (track.*trackFlag == value)
                continue;
            (this->*setTrack)(track.trackId, value);
            track.*trackFlag = value;
            tracks.NotifyRowChanged(row, role);
        }
        section->*sectionFlag = value;
        model_->NotifySectionChanged(index);
    });
}

void MixerControllerTW::onTrackChangeRequested_(const QString& song, int trackId, const QString& role,
                                                const QVariant& value)
{
    ChangeShownSong_(song.toStdString(), [&] {
        MixerSectionItem* section = SectionOf_(trackId);
        if (section == nullptr)
            return;
        MixerTracksModel& tracks = *section->tracksModel;
        // The model's setData stores the value and sends its request (muteTrackRequested, ...).
        tracks.setData(tracks.index(tracks.RowOfTrack(trackId), 0), value, tracks.roleNames().key(role.toUtf8(), -1));
    });
}

void MixerControllerTW::onSectionChangeRequested_(const QString& song, int index, const QString& role, bool value)
{
    ChangeShownSong_(song.toStdString(), [&] {
        // Through the model's setData, which stores the value and requests the group change.
        model_->setData(model_->index(index, 0), value, model_->roleNames().key(role.toUtf8(), -1));
    });
}

void MixerControllerTW::onPressOnRowsNotDrawn_(const QString& song)
{
    // Nothing to change: the press met no row the window had drawn. It is refused when it was aimed at
    // another song's rows (or the engine has left this mixer's song); after a reset of this song's mix,
    // or before any rows were drawn, it is let go.
    if (!song.isEmpty())
        ChangeShownSong_(song.toStdString(), [] {});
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

void MixerControllerTW::onResetClicked_()
{
    ChangeShownSong_([&] {
        engine_->ResetMixerToDefaultSettings();
        Build_();
    });
}

void MixerControllerTW::panTrackRequested(int trackId, double value)
{
    ChangeShownSong_([&] { engine_->SetTrackPan(TrackId(trackId), MidiByte((value + 1.0) * 0.5 * 127.0)); });
}

void MixerControllerTW::volumeTrackRequested(int trackId, double linearVolume)
{
    ChangeShownSong_([&] {
        engine_->SetTrackVolume(TrackId(trackId), MidiByte(MidiLevelOfDecibels(20.0 * std::log10(linearVolume))));
    });
}

}  // namespace brix::qt

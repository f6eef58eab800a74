/*
 * Keeps the mixer's tracks as a flat list model for the view. AddTrack appends an owned
 * MixerTrackItem with the row-insert signals. data and setData map each role to one field of the
 * row's item, and roleNames gives the names the view binds to. setData announces only the role it
 * wrote, while NotifyRowChanged announces every role of a row. The All* queries and
 * instrumentDisplayName only read the stored items, and every row access checks HasRow first.
 */
#include "MixerTracksModel.h"

#include "StringValueListModel.h"

#include <algorithm>

namespace brix::qt {

void MixerTracksModel::AddTrack(std::unique_ptr<MixerTrackItem> track)
{
    // The new row is the size taken before the push: with three tracks, the insert announces row 3
    // alone.
    const int row = static_cast<int>(tracks_.size());
    beginInsertRows(QModelIndex(), row, row);
    // Detached so that only the unique_ptr deletes the item; a QObject parent would delete it a
    // second time.
    track->setParent(nullptr);  // owned by the vector, not by the object tree
    tracks_.push_back(std::move(track));
    endInsertRows();
}

int MixerTracksModel::RowOfTrack(int trackId) const
{
    // Linear scan; when ids repeat, the first row wins.
    for (std::size_t row = 0; row < tracks_.size(); ++row) {
        if (tracks_[row]->trackId == trackId)
            return static_cast<int>(row);
    }
    return -1;
}

bool MixerTracksModel::AllMuted() const
{
    // std::all_of is true on an empty range, so a model without tracks counts as all muted, and
    // likewise as all soloed below.
    return std::all_of(tracks_.begin(), tracks_.end(), [](const auto& track) { return track->isMuted; });
}

bool MixerTracksModel::AllSoloed() const
{
    return std::all_of(tracks_.begin(), tracks_.end(), [](const auto& track) { return track->isSolo; });
}

void MixerTracksModel::NotifyRowChanged(int row)
{
    if (!HasRow(row))
        return;
    // Column 0 is the only column; the empty role list tells the views that every role may have
    // changed.
    const QModelIndex changed = index(row, 0);
    emit dataChanged(changed, changed);
}

int MixerTracksModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent means a child of a row, which a flat list never has.
    return parent.isValid() ? 0 : static_cast<int>(tracks_.size());
}

QVariant MixerTracksModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !HasRow(index.row()))
        return {};
    const MixerTrackItem& track = *tracks_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case IsMutedRole:
        return track.isMuted;
    case IsSoloRole:
        return track.isSolo;
    case VolumeScaledDbRole:
        return track.volumeScaledDb;
    case PanRole:
        return track.pan;
    case EnableMuteRole:
        return track.enableMute;
    case EnableSoloRole:
        return track.enableSolo;
    case InstrumentRole:
        return track.instrument;
    case NameRole:
        return track.name;
    case AllowInstrumentChangesRole:
        return track.allowInstrumentChanges;
    case InstrumentModelRole:
        // Handed over as a QObject pointer so the view can use the list as a model; null when the
        // track has none.
        return QVariant::fromValue(static_cast<QObject*>(track.instrumentModel));
    case TrackIdRole:
        return track.trackId;
    default:
        return {};
    }
}

bool MixerTracksModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !HasRow(index.row()))
        return false;
    MixerTrackItem& track = *tracks_[static_cast<std::size_t>(index.row())];
    // Only the roles below are writable; AllowInstrumentChangesRole, InstrumentModelRole and
    // TrackIdRole fall to default and are refused without a signal.
    switch (role) {
    case IsMutedRole:
        track.isMuted = value.toBool();
        break;
    case IsSoloRole:
        track.isSolo = value.toBool();
        break;
    case VolumeScaledDbRole:
        track.volumeScaledDb = value.toFloat();
        break;
    case PanRole:
        track.pan = value.toFloat();
        break;
    case InstrumentRole:
        track.instrument = value.toInt();
        break;
    case EnableMuteRole:
        track.enableMute = value.toBool();
        break;
    case EnableSoloRole:
        track.enableSolo = value.toBool();
        break;
    case NameRole:
        track.name = value.toString();
        break;
    default:
        return false;
    }
    // Announces just the written role; a failed conversion still writes, e.g. a non-numeric string
    // set as pan stores 0.
    emit dataChanged(index, index, {role});
    return true;
}

Qt::ItemFlags MixerTracksModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
}

QHash<int, QByteArray> MixerTracksModel::roleNames() const
{
    return {
        {IsMutedRole, "isMuted"},
        {IsSoloRole, "isSolo"},
        {VolumeScaledDbRole, "volumeScaledDb"},
        {PanRole, "pan"},
        {EnableMuteRole, "enableMute"},
        {EnableSoloRole, "enableSolo"},
        {InstrumentRole, "instrument"},
        {NameRole, "name"},
        {AllowInstrumentChangesRole, "allowInstrumentChanges"},
        {InstrumentModelRole, "instrumentModel"},
        {TrackIdRole, "trackId"},
    };
}

QString MixerTracksModel::instrumentDisplayName(int row) const
{
    if (!HasRow(row))
        return {};
    const MixerTrackItem& track = *tracks_[static_cast<std::size_t>(row)];
    if (track.instrumentModel == nullptr)
        return {};
    const StringValueListModel& list = *track.instrumentModel;
    // The first list entry whose value equals the track's program wins: with instrument 3, the
    // entry valued 3 gives its display name.
    for (int entry = 0; entry < list.rowCount(); ++entry) {
        const QModelIndex at = list.index(entry, 0);
        if (list.data(at, StringValueListModel::ValueRole).toInt() == track.instrument)
            return list.data(at, StringValueListModel::DisplayNameRole).toString();
    }
    return {};
}

}  // namespace brix::qt

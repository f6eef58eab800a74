/*
 * Implements the mixer's section list and its section items. Each MixerSectionItem owns a fresh
 * MixerTracksModel. AddSection reparents the section to the model inside an insert-rows bracket,
 * so views see the new row. data reads each role from the section, plus the model's fixed song;
 * setData accepts only name, mute and solo and signals that single role. NotifySectionChanged
 * signals every role, for callers that changed a section directly.
 */
#include "MixerModel.h"

namespace brix::qt {

// The tracks model is made in the initialiser because the member is a const pointer; parented to
// the section, it is deleted with it.
MixerSectionItem::MixerSectionItem(QString name_, QString tooltip_, QObject* parent)
    : QObject(parent), name(std::move(name_)), tooltip(std::move(tooltip_)), tracksModel(new MixerTracksModel(this))
{
}

MixerModel::MixerModel(QString song, QObject* parent) : QAbstractListModel(parent), song_(std::move(song)) {}

void MixerModel::AddSection(MixerSectionItem* section)
{
    // The new row index is the current count: with two sections, the third goes to row 2.
    const int row = static_cast<int>(sections_.size());
    beginInsertRows(QModelIndex(), row, row);
    section->setParent(this);
    sections_.append(section);
    endInsertRows();
}

void MixerModel::NotifySectionChanged(int row)
{
    if (!HasRow(row))
        return;
    const QModelIndex changed = index(row, 0);
    emit dataChanged(changed, changed);
}

int MixerModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(sections_.size());
}

QVariant MixerModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !HasRow(index.row()))
        return {};
    const MixerSectionItem& section = *sections_.at(index.row());
    switch (role) {
    case NameRole:
        return section.name;
    case IsMutedRole:
        return section.isMuted;
    case IsSoloRole:
        return section.isSolo;
    case TracksModelRole:
        // Handed out as a plain QObject pointer; the section still owns it.
        return QVariant::fromValue(static_cast<QObject*>(section.tracksModel));
    case TooltipRole:
        return section.tooltip;
    case SongRole:
        // The same song for every row, whatever its index.
        return song_;
    default:
        return {};
    }
}

bool MixerModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !HasRow(index.row()))
        return false;
    MixerSectionItem& section = *sections_.at(index.row());
    switch (role) {
    case NameRole:
        section.name = value.toString();
        break;
    case IsMutedRole:
        section.isMuted = value.toBool();
        break;
    case IsSoloRole:
        section.isSolo = value.toBool();
        break;
    // Tracks model, tooltip and song cannot be set: false is returned and no signal is sent.
    default:
        return false;
    }
    emit dataChanged(index, index, {role});
    return true;
}

Qt::ItemFlags MixerModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
}

QHash<int, QByteArray> MixerModel::roleNames() const
{
    return {
        {NameRole, "name"},
        {IsMutedRole, "isMuted"},
        {IsSoloRole, "isSolo"},
        {TracksModelRole, "tracksModel"},
        {TooltipRole, "tooltip"},
        {SongRole, "song"},
    };
}

}  // namespace brix::qt

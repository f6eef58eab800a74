#pragma once

#include "MixerTracksModel.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

namespace brix::qt {

// One section of the mixer ("Instruments", "Vocal Parts"): its title, tooltip, group mute and solo
// states and its tracks. A child of the mixer model once added.
class MixerSectionItem : public QObject {
    Q_OBJECT

public:
    MixerSectionItem(QString name, QString tooltip, QObject* parent = nullptr);

    QString name;
    QString tooltip;
    bool isMuted = false;
    bool isSolo = false;
    // A child of the section.
    MixerTracksModel* const tracksModel;
};

// MixerModel: the sections of the mixer of one song, one row each in the order added. Every row names
// the model's song (role "song"), so that a change the view asks for carries the song its row was
// drawn for. It shows what the engine took: the mixer controller writes a section's isMuted or isSolo
// (setData) once the engine has changed its tracks.
class MixerModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QString song READ Song CONSTANT)

public:
    enum Roles {
        NameRole = Qt::UserRole + 1,
        IsMutedRole,
        IsSoloRole,
        TracksModelRole,
        TooltipRole,
        SongRole,
    };

    // The mixer of the song with that number.
    explicit MixerModel(QString song = {}, QObject* parent = nullptr);

    const QString& Song() const { return song_; }

    // Appends the section and makes the model its parent.
    void AddSection(MixerSectionItem* section);
    const QList<MixerSectionItem*>& Sections() const { return sections_; }
    // Tells the views that the section's row changed (every role).
    void NotifySectionChanged(int row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    bool HasRow(int row) const { return row >= 0 && row < sections_.size(); }

    const QString song_;
    QList<MixerSectionItem*> sections_;
};

}  // namespace brix::qt

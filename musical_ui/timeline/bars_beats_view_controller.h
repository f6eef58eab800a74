#pragma once

#include "bars_beats_grid.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Interface;
class QQuickItem;

namespace brix::qt {

class EditModel;

// BarsBeatsViewController: the bar row of the timeline: a line for every bar and beat of the current
// song before its end, the end bar (all drawn by one BarsBeatsGrid item on the row), and the audio
// boxes behind them (the audio fade past the song's end, the part of the song without audio, and the
// part before the current start). It lays out the labels so that none overlaps another (where they
// would, a bar's number wins over a beat's and over the pickup's, else the earlier wins). A beat line
// is shown only at scales of 1.0 and more; it fades out below and in again at or above.
// Owner: the TimelineController. Thread: GUI thread only.
class BarsBeatsViewController : public QObject {
    Q_OBJECT

public:
    // The scale from which beat lines are shown.
    static constexpr double kBeatScale = 1.0;

    BarsBeatsViewController(QQuickItem* barsRegion, std::shared_ptr<Interface> engine, double ticksPerPixel,
                            std::shared_ptr<EditModel> editModel, bool audioFades);
    ~BarsBeatsViewController() override;

    // Builds the lines anew from the model's map, then the audio boxes and labels.
    void Rebuild();
    void SetViewScale(double scale, bool initializing);
    // The part of the row in view, in unscaled pixels: the grid draws the lines around it.
    void SetViewRange(double start, double end);

    // The tick of the bar, beat or end line drawn at the whole pixel of the row at the current scale
    // (the one drawn over the others where several are); none where no line is drawn.
    std::optional<std::uint32_t> LineTickAt(int pixel) const;

    // The item that draws the lines; null without a bar row.
    const BarsBeatsGrid* GetGrid() const { return grid_.data(); }
    BarsBeatsGrid* GetGrid() { return grid_.data(); }

private:
    // Shows or hides line i, at once when initializing, else by a fade. A beat line below the beat
    // scale is never shown.
    void SetShown(std::size_t i, bool shown, bool initializing);
    void LayOutLabels(bool initializing);

    double viewScale_ = 1.0;
    QPointer<QQuickItem> barsRegion_;
    QPointer<BarsBeatsGrid> grid_;
    QPointer<QObject> audioFadeBox_;
    std::shared_ptr<Interface> engine_;
    std::shared_ptr<EditModel> editModel_;
    double ticksPerPixel_;
    int labelGap_ = 20;
    bool audioFades_;
    // The first line is the bar of a pickup (a first bar shorter than the second).
    bool pickup_ = false;
};

}  // namespace brix::qt

/*
 * Drives the BarsBeatsGrid of the bar row from the edit model's bars and beats and the engine's
 * song length and audio ticks. Rebuild turns each bar and beat before the song's end into a grid
 * line at tick / ticksPerPixel_, adds an end bar at the song length, and sets the audio box
 * properties of the region. SetViewScale shows beat lines only from kBeatScale up. Both Rebuild
 * and SetViewScale finish with LayOutLabels, which walks the lines left to right and hides the
 * labels that would overlap. grid_ exists only when a region was given, and each public method
 * returns early while it is null.
 */
#include "bars_beats_view_controller.h"

#include "EditModel.h"

#include <brix_player_core/Interface.h>

#include <QQuickItem>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace brix::qt {

BarsBeatsViewController::BarsBeatsViewController(QQuickItem* barsRegion, std::shared_ptr<Interface> engine,
                                                 double ticksPerPixel, std::shared_ptr<EditModel> editModel,
                                                 bool audioFades)
    : barsRegion_(barsRegion), engine_(std::move(engine)), editModel_(std::move(editModel)),
      ticksPerPixel_(ticksPerPixel), audioFades_(audioFades)
{
    if (barsRegion != nullptr) {
        // May be null; Rebuild checks it before using it.
        audioFadeBox_ = barsRegion->property("audioFadeBoxControl").value<QObject*>();
        grid_ = new BarsBeatsGrid(barsRegion);
    }
}

BarsBeatsViewController::~BarsBeatsViewController()
{
    // When grid_ is null the delete does nothing.
    delete grid_.data();
}

void BarsBeatsViewController::Rebuild()
{
    if (grid_.isNull())
        return;
    const std::string& song = editModel_->GetSongNumber();
    const std::uint32_t length = engine_->GetSongLength(song);

    std::vector<BarsBeatsGrid::Line> lines;
    const auto addLine = [&](const std::string& label, std::uint32_t tick, bool isBar) {
        // Example: tick 960 at 4 ticks per pixel gives basePos 240 unscaled pixels.
        lines.push_back({tick / ticksPerPixel_, QString::fromStdString(label), isBar, false});
    };
    const BarsBeatsEventSequence& map = *editModel_->GetBarsBeats();
    // One line per bar, since beat 0 is the bar line, plus one per further beat, plus the end bar.
    std::size_t count = 1;
    for (std::size_t bar = 0; bar < map.GetBarCount(); ++bar)
        count += std::max<std::size_t>(map.GetBeatCount(bar), 1);
    lines.reserve(count);
    // A pickup: the song's first bar is shorter than its second.
    pickup_ = map.GetBarCount() > 1 && map.GetBeatCount(0) < map.GetBeatCount(1) && map.GetBarTick(0) < length;
    for (std::size_t bar = 0; bar < map.GetBarCount(); ++bar) {
        if (map.GetBarTick(bar) < length)
            addLine(map.GetBarLabel(bar), map.GetBarTick(bar), true);
        for (std::size_t beat = 1; beat < map.GetBeatCount(bar); ++beat) {
            if (map.GetBeatTick(bar, beat) < length)
                addLine(map.GetBeatLabel(bar, beat), map.GetBeatTick(bar, beat), false);
        }
    }
    // The end bar has an empty label, so the grid draws no label for it.
    addLine("", length, true);
    lines.back().isEndBar = true;
    grid_->SetViewScale(viewScale_);
    grid_->SetLines(std::move(lines));
    for (std::size_t i = 0; i < grid_->GetLineCount(); ++i)
        SetShown(i, true, true);

    // The audio boxes; a width never wraps below zero when the audio and the song end disagree.
    const std::uint32_t audioEnd = engine_->GetSongAudioEndTick(song);
    std::uint32_t fadePos = 0;
    std::uint32_t fadeWidth = 0;
    std::uint32_t outPos = 0;
    std::uint32_t outWidth = 0;
    // Example: song length 1000 and audio end 1200 with fades on gives a fade box at 1000, 200
    // ticks wide. An audio end of 800 gives an out box at 800, 200 wide. An audio end of 1200 with
    // fades off gives an out box of width 0.
    if (audioEnd >= length && audioFades_) {
        fadePos = length;
        fadeWidth = audioEnd - length;
    } else {
        outPos = audioEnd;
        outWidth = length > audioEnd ? length - audioEnd : 0;
    }
    const std::uint32_t inWidth = engine_->GetCurrentStartTickIndex();
    barsRegion_->setProperty("audioFadeRegionWidth", fadeWidth / ticksPerPixel_);
    barsRegion_->setProperty("audioFadeRegionPos", fadePos / ticksPerPixel_);
    barsRegion_->setProperty("audioOutRegionWidth", outWidth / ticksPerPixel_);
    barsRegion_->setProperty("audioOutRegionPos", outPos / ticksPerPixel_);
    barsRegion_->setProperty("audioInRegionWidth", inWidth / ticksPerPixel_);
    barsRegion_->setProperty("audioInRegionPos", 0.0);
    if (!audioFadeBox_.isNull())
        audioFadeBox_->setProperty("z", grid_->z() - 1);  // below the lines

    LayOutLabels(true);
}

void BarsBeatsViewController::SetViewScale(double scale, bool initializing)
{
    const bool changed = scale != viewScale_;
    viewScale_ = scale;
    if (grid_.isNull())
        return;
    grid_->SetViewScale(scale);
    // Beat lines are reshown only when the scale really changed; LayOutLabels may then hide some
    // again.
    if (changed) {
        for (std::size_t i = 0; i < grid_->GetLineCount(); ++i) {
            if (!grid_->GetLine(i).isBar)
                SetShown(i, true, initializing);
        }
    }
    LayOutLabels(initializing);
}

void BarsBeatsViewController::SetViewRange(double start, double end)
{
    if (!grid_.isNull())
        grid_->SetViewRange(start, end);
}

std::optional<std::uint32_t> BarsBeatsViewController::LineTickAt(int pixel) const
{
    if (grid_.isNull())
        return std::nullopt;
    const std::optional<std::size_t> line = grid_->ShownLineAt(pixel);
    if (!line)
        return std::nullopt;
    // Converts the line's unscaled position back to ticks, rounding to the nearest tick.
    return static_cast<std::uint32_t>(std::lround(grid_->GetLine(*line).basePos * ticksPerPixel_));
}

void BarsBeatsViewController::SetShown(std::size_t i, bool shown, bool initializing)
{
    // A beat line stays hidden below kBeatScale; initializing shows or hides at once instead of
    // fading.
    grid_->SetShown(i, shown && (grid_->GetLine(i).isBar || viewScale_ >= kBeatScale), !initializing);
}

void BarsBeatsViewController::LayOutLabels(bool initializing)
{
    BarsBeatsGrid& grid = *grid_;
    const auto isBar = [&grid](std::size_t i) { return grid.GetLine(i).isBar; };
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t placed = kNone;
    std::vector<std::size_t> group;  // the beats since the last bar line
    bool groupCollided = false;

    // A losing bar hides its whole line; a losing beat keeps its line at beat scale but loses its
    // label, and marks its bar's beat group as collided.
    const auto apply = [&](std::size_t line, bool shown) {
        if (shown) {
            grid.SetLabelShown(line, true);
            SetShown(line, true, initializing);
        } else if (isBar(line)) {
            SetShown(line, false, initializing);
        } else {
            grid.SetLabelShown(line, false);
            if (std::find(group.begin(), group.end(), line) != group.end())
                groupCollided = true;
            SetShown(line, viewScale_ >= kBeatScale, initializing);
        }
    };

    const std::size_t count = grid.GetLineCount();
    for (std::size_t i = 0; i < count; ++i) {
        if (isBar(i)) {
            // A bar's beat labels are shown all together or not at all: one collision hides them
            // all.
            for (std::size_t beat : group)
                grid.SetLabelShown(beat, !groupCollided);
            group.clear();
            groupCollided = false;
        } else {
            group.push_back(i);
        }

        bool shown = true;
        if (placed != kNone) {
            // Example: with labelGap_ 20, two bars need 20 pixels between a label's right edge and
            // the next line, while a pair involving a beat needs 4.
            const double divisor = isBar(placed) && isBar(i) ? 1.0 : 5.0;
            const bool collides = grid.GetRightEdge(placed) + labelGap_ / divisor >= grid.GetX(i);
            if (collides) {
                // The last line is the end bar; it always wins, hiding the label placed before it.
                const bool last = i + 1 == count;
                // A bar wins over the beat label placed before it, and over the pickup's. Against any
                // other placed bar it loses like any line: were it to win whenever a (hidden) beat came
                // between, each bar would hide the one before and a zoomed-out row would keep no bar
                // label but the last.
                const bool barAfterBeat = isBar(i) && !isBar(placed);
                const bool barAfterPickup = isBar(i) && pickup_ && placed == 0;
                if (last || barAfterBeat || barAfterPickup)
                    apply(placed, false);
                else
                    shown = false;
            }
        }
        // A losing line is not placed, so the next line is compared with the last kept label.
        if (shown)
            placed = i;
        apply(i, shown);
    }
}

}  // namespace brix::qt

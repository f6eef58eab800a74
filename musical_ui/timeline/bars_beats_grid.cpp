#include "bars_beats_grid.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGNode>
#include <QSGTexture>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace brix::qt {

namespace {

// The widest row of the label texture.
constexpr int kLabelImageWidth = 1024;
// The least stretch, in unscaled pixels, kept drawn either side of the view: more than the widest
// label at the smallest scale.
constexpr double kLeastMargin = 500;

// The stretch kept drawn either side of a view: the view's width, at least kLeastMargin.
double Margin(double viewStart, double viewEnd)
{
    return std::max(viewEnd - viewStart, kLeastMargin);
}

// The widest piece of the row drawn into one texture: lines and labels are painted in pieces of at
// most this many pixels, each within any renderer's texture limit.
constexpr int kPieceWidth = 2048;

}  // namespace

BarsBeatsGrid::BarsBeatsGrid(QQuickItem* parent)
    : QQuickItem(parent), fadeClock_(*this), barColour_(QColor("#282828").lighter(200)),
      beatColour_(QColor("#282828").lighter(130)), barLabelColour_(Qt::white),
      beatLabelColour_(QColor("#282828").lighter(160))
{
    setFlag(ItemHasContents);
    setObjectName(QStringLiteral("barsBeatsGrid"));
    font_.setPixelSize(kLabelPixelSize);
    clock_.start();
    if (parent != nullptr) {
        connect(parent, &QQuickItem::heightChanged, this, &BarsBeatsGrid::FollowParentHeight);
        connect(parent, &QQuickItem::widthChanged, this, &BarsBeatsGrid::FollowParentHeight);
        FollowParentHeight();
    }
}

BarsBeatsGrid::~BarsBeatsGrid() = default;

void BarsBeatsGrid::FollowParentHeight()
{
    if (QQuickItem* parent = parentItem()) {
        setWidth(parent->width());
        setHeight(parent->height());
    }
    update();
}

void BarsBeatsGrid::SetLines(std::vector<Line> lines)
{
    const bool sameLabels = lines.size() == lines_.size() &&
                            std::equal(lines.begin(), lines.end(), lines_.begin(), [](const Line& a, const State& b) {
                                return a.label == b.line.label && a.isBar == b.line.isBar;
                            });
    std::vector<State> states(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        states[i].line = std::move(lines[i]);
        if (sameLabels) {
            states[i].labelAdvance = lines_[i].labelAdvance;
            states[i].labelSource = lines_[i].labelSource;
        }
    }
    lines_ = std::move(states);
    if (!sameLabels)
        MakeLabelImage();
    fadeClock_.stop();
    ChooseDrawnLines();
    update();
}

void BarsBeatsGrid::SetViewRange(double start, double end)
{
    viewKnown_ = true;
    viewStart_ = start;
    viewEnd_ = end;
    // Within the drawn stretch, with half a margin to spare, nothing changes: the row moves as a whole.
    // A stretch drawn for a view zoomed out much further is narrowed.
    const double margin = Margin(start, end);
    const bool covered = start - margin / 2 >= drawnStart_ && end + margin / 2 <= drawnEnd_;
    if (covered && drawnEnd_ - drawnStart_ <= 6 * margin)
        return;
    if (ChooseDrawnLines())
        update();
}

bool BarsBeatsGrid::ChooseDrawnLines()
{
    std::size_t first = 0;
    std::size_t last = lines_.size();
    if (viewKnown_) {
        const double margin = Margin(viewStart_, viewEnd_);
        drawnStart_ = viewStart_ - margin;
        drawnEnd_ = viewEnd_ + margin;
        const auto before = [](const State& state, double pos) { return state.line.basePos < pos; };
        first = std::lower_bound(lines_.begin(), lines_.end(), drawnStart_, before) - lines_.begin();
        last = std::lower_bound(lines_.begin() + first, lines_.end(), drawnEnd_, before) - lines_.begin();
    }
    const bool changed = first != drawnFirst_ || last != drawnLast_;
    drawnFirst_ = first;
    drawnLast_ = last;
    return changed;
}

void BarsBeatsGrid::MakeLabelImage()
{
    const QFontMetricsF metrics(font_);
    const int height = static_cast<int>(std::ceil(metrics.height()));
    labelHeight_ = height;
    // One picture of each label text in each colour; rows of at most kLabelImageWidth pixels.
    std::map<std::pair<bool, QString>, QRect> places;
    int x = 0;
    int y = 0;
    for (State& state : lines_) {
        if (state.line.label.isEmpty())
            continue;
        state.labelAdvance = metrics.horizontalAdvance(state.line.label);
        const auto key = std::make_pair(state.line.isBar, state.line.label);
        auto found = places.find(key);
        if (found == places.end()) {
            const int width = static_cast<int>(std::ceil(state.labelAdvance)) + 1;
            if (x + width > kLabelImageWidth) {
                x = 0;
                y += height;
            }
            found = places.emplace(key, QRect(x, y, width, height)).first;
            x += width;
        }
        state.labelSource = found->second;
    }
    const qreal ratio = window() != nullptr ? window()->effectiveDevicePixelRatio() : qGuiApp->devicePixelRatio();
    QImage image(QSize(kLabelImageWidth, std::max(1, y + height)) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setFont(font_);
        for (const auto& [key, place] : places) {
            painter.setPen(key.first ? barLabelColour_ : beatLabelColour_);
            painter.drawText(QPointF(place.x(), place.y() + metrics.ascent()), key.second);
        }
    }
    labelImage_ = std::move(image);
}

void BarsBeatsGrid::SetViewScale(double scale)
{
    if (scale == viewScale_)
        return;
    viewScale_ = scale;
    update();
}

int BarsBeatsGrid::DrawnPixel(double basePos, double viewScale)
{
    return qRound(basePos * viewScale);
}

int BarsBeatsGrid::GetX(std::size_t i) const
{
    return DrawnPixel(lines_[i].line.basePos, viewScale_);
}

int BarsBeatsGrid::GetRightEdge(std::size_t i) const
{
    return GetX(i) + qRound(kLabelX + lines_[i].labelAdvance);
}

std::optional<std::size_t> BarsBeatsGrid::ShownLineAt(int pixel) const
{
    // The lines are in the order of their positions, so of their pixels too.
    const auto first = std::partition_point(lines_.begin(), lines_.end(), [this, pixel](const State& state) {
        return DrawnPixel(state.line.basePos, viewScale_) < pixel;
    });
    for (auto line = first; line != lines_.end() && DrawnPixel(line->line.basePos, viewScale_) == pixel; ++line) {
        if (line->visible && line->fade != Fade::Out)
            return static_cast<std::size_t>(line - lines_.begin());
    }
    return std::nullopt;
}

void BarsBeatsGrid::SetLabelShown(std::size_t i, bool shown)
{
    if (lines_[i].labelShown == shown)
        return;
    lines_[i].labelShown = shown;
    update();
}

void BarsBeatsGrid::SetShown(std::size_t i, bool shown, bool fade)
{
    State& state = lines_[i];
    const qint64 now = Now();
    if (!fade) {
        state.fade = Fade::None;
        state.opacity = 1.0;
        state.visible = shown;
        update();
        return;
    }
    // A fade the other way stops where it is.
    if (state.fade != Fade::None && (state.fade == Fade::In) != shown) {
        state.opacity = OpacityAt(state, now);
        state.fade = Fade::None;
    }
    if (state.fade != Fade::None)
        return;  // already fading this way
    if (shown) {
        if (state.visible && state.opacity == 1.0)
            return;
        if (!state.visible)
            state.opacity = 0.0;
        state.visible = true;
        state.fade = Fade::In;
    } else {
        if (!state.visible)
            return;
        state.fade = Fade::Out;
    }
    state.fadeStart = now;
    if (fadeClock_.state() != QAbstractAnimation::Running)
        fadeClock_.start();
    update();
}

double BarsBeatsGrid::OpacityAt(const State& state, qint64 now) const
{
    if (state.fade == Fade::None)
        return state.opacity;
    const double done = std::clamp(static_cast<double>(now - state.fadeStart) / kFadeMs, 0.0, 1.0);
    const double target = state.fade == Fade::In ? 1.0 : 0.0;
    return state.opacity + (target - state.opacity) * done;
}

bool BarsBeatsGrid::IsShown(std::size_t i) const
{
    const State& state = lines_[i];
    return state.visible && !(state.fade == Fade::Out && Now() - state.fadeStart >= kFadeMs);
}

double BarsBeatsGrid::GetOpacity(std::size_t i) const
{
    return OpacityAt(lines_[i], Now());
}

bool BarsBeatsGrid::IsFading() const
{
    const qint64 now = Now();
    return std::any_of(lines_.begin(), lines_.end(), [now](const State& state) {
        return state.fade != Fade::None && now - state.fadeStart < kFadeMs;
    });
}

bool BarsBeatsGrid::SettleFades()
{
    const qint64 now = Now();
    bool fading = false;
    for (State& state : lines_) {
        if (state.fade == Fade::None)
            continue;
        if (now - state.fadeStart < kFadeMs) {
            fading = true;
            continue;
        }
        state.visible = state.fade == Fade::In;
        state.opacity = state.visible ? 1.0 : 0.0;
        state.fade = Fade::None;
    }
    return fading;
}

void BarsBeatsGrid::Tick()
{
    if (!SettleFades())
        fadeClock_.stop();
    update();
}

int BarsBeatsGrid::Reach(const State& state)
{
    return std::max(state.line.isEndBar ? kEndLineX + kEndLineWidth : 1,
                    static_cast<int>(kLabelX) + state.labelSource.width());
}

BarsBeatsGrid::Stretch BarsBeatsGrid::PaintedStretch() const
{
    Stretch stretch;
    for (std::size_t i = drawnFirst_; i < drawnLast_; ++i) {
        const State& state = lines_[i];
        const int x = GetX(i);
        const int right = x + Reach(state);
        if (i == drawnFirst_)
            stretch = {x, right};
        stretch.left = std::min(stretch.left, x);
        stretch.right = std::max(stretch.right, right);
    }
    return stretch;
}

void BarsBeatsGrid::PaintPiece(int left, QImage& lines, QImage& labels) const
{
    lines.fill(Qt::transparent);
    labels.fill(Qt::transparent);
    QPainter linePainter(&lines);
    QPainter labelPainter(&labels);
    const qint64 now = Now();
    const int right = left + lines.width();
    const double ratio = labelImage_.devicePixelRatio();
    // An earlier line is drawn over a later one: the lines are painted from the last.
    for (std::size_t i = drawnLast_; i-- > drawnFirst_;) {
        const State& state = lines_[i];
        const double opacity = state.visible ? OpacityAt(state, now) : 0.0;
        const int x = GetX(i);
        if (opacity == 0.0 || x >= right || x + Reach(state) <= left)
            continue;
        linePainter.setOpacity(opacity);
        const QColor& colour = state.line.isBar ? barColour_ : beatColour_;
        linePainter.fillRect(QRect(x - left, 0, 1, 1), colour);
        if (state.line.isEndBar)
            linePainter.fillRect(QRect(x + kEndLineX - left, 0, kEndLineWidth, 1), barColour_);
        if (state.labelShown && !state.line.label.isEmpty()) {
            labelPainter.setOpacity(opacity);
            const QRect source = state.labelSource;
            labelPainter.drawImage(QRectF(x + kLabelX - left, 0, source.width(), source.height()), labelImage_,
                                   QRectF(source.topLeft() * ratio, source.size() * ratio));
        }
    }
}

QSGNode* BarsBeatsGrid::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    // The lines are painted into a strip one pixel high that the row's height stretches, and the labels
    // into a strip of their height: a few nodes for the whole drawn stretch, however many lines it
    // holds, so that a scroll or zoom step costs a renderer little on a long or dense song.
    // A new root with new nodes each time: a renderer takes a new subtree whole (the software one would
    // place nodes added under a kept plain node at the window's origin).
    QQuickWindow* win = window();
    delete old;
    auto* root = new QSGNode;
    const Stretch stretch = PaintedStretch();
    const double ratio = labelImage_.devicePixelRatio();
    for (int left = stretch.left; left < stretch.right; left += kPieceWidth) {
        const int width = std::min(kPieceWidth, stretch.right - left);
        QImage lines(width, 1, QImage::Format_ARGB32_Premultiplied);
        QImage labels(QSize(width, labelHeight_) * ratio, QImage::Format_ARGB32_Premultiplied);
        labels.setDevicePixelRatio(ratio);
        PaintPiece(left, lines, labels);
        const auto addNode = [&](const QImage& image, const QRectF& rect) {
            QSGImageNode* node = win->createImageNode();
            node->setTexture(win->createTextureFromImage(image));
            node->setOwnsTexture(true);
            node->setFiltering(QSGTexture::Nearest);
            node->setRect(rect);
            node->setFlag(QSGNode::OwnedByParent);
            root->appendChildNode(node);
        };
        addNode(lines, QRectF(left, 0, width, height()));
        addNode(labels, QRectF(left, kLabelY, width, labelHeight_));
    }
    return root;
}

}  // namespace brix::qt

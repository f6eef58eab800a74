#include "bars_beats_grid.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGNode>
#include <QSGRectangleNode>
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

// The nodes of one line: its opacity over the line, the end bar's second line and the label.
struct LineNodes {
    QSGOpacityNode* group = nullptr;
    QSGRectangleNode* line = nullptr;
    QSGRectangleNode* endLine = nullptr;
    QSGImageNode* label = nullptr;
};

// The grid's root node; it owns the label texture, which lives on the scene graph's side.
class GridNode : public QSGNode {
public:
    ~GridNode() override { delete texture; }

    QSGTexture* texture = nullptr;
    std::vector<LineNodes> lines;  // in the order of the grid's drawn lines
};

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
    nodesChanged_ = true;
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
    if (ChooseDrawnLines()) {
        nodesChanged_ = true;
        update();
    }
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
    labelImageChanged_ = true;
}

void BarsBeatsGrid::SetViewScale(double scale)
{
    if (scale == viewScale_)
        return;
    viewScale_ = scale;
    update();
}

int BarsBeatsGrid::GetX(std::size_t i) const
{
    return qRound(lines_[i].line.basePos * viewScale_);
}

int BarsBeatsGrid::GetRightEdge(std::size_t i) const
{
    return GetX(i) + qRound(kLabelX + lines_[i].labelAdvance);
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

QSGNode* BarsBeatsGrid::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    QQuickWindow* win = window();
    auto* root = static_cast<GridNode*>(old);
    if (root == nullptr || nodesChanged_) {
        auto* fresh = new GridNode;
        if (root != nullptr && !labelImageChanged_)
            std::swap(fresh->texture, root->texture);
        delete root;
        root = fresh;
        if (root->texture == nullptr)
            labelImageChanged_ = true;
        // An earlier line is drawn over a later one: the nodes go in reverse order.
        root->lines.resize(drawnLast_ - drawnFirst_);
        for (std::size_t i = drawnLast_; i-- > drawnFirst_;) {
            LineNodes& nodes = root->lines[i - drawnFirst_];
            nodes.group = new QSGOpacityNode;
            nodes.group->setFlag(QSGNode::OwnedByParent);
            nodes.line = win->createRectangleNode();
            nodes.line->setColor(lines_[i].line.isBar ? barColour_ : beatColour_);
            nodes.group->appendChildNode(nodes.line);
            if (lines_[i].line.isEndBar) {
                nodes.endLine = win->createRectangleNode();
                nodes.endLine->setColor(barColour_);
                nodes.group->appendChildNode(nodes.endLine);
            }
            if (!lines_[i].line.label.isEmpty()) {
                nodes.label = win->createImageNode();
                nodes.label->setFiltering(QSGTexture::Nearest);
                nodes.group->appendChildNode(nodes.label);
            }
            root->appendChildNode(nodes.group);
        }
        nodesChanged_ = false;
    }
    if (labelImageChanged_) {
        delete root->texture;
        root->texture = win->createTextureFromImage(labelImage_);
        labelImageChanged_ = false;
    }

    const qint64 now = Now();
    const double lineHeight = height();
    for (std::size_t i = drawnFirst_; i < drawnLast_; ++i) {
        const State& state = lines_[i];
        LineNodes& nodes = root->lines[i - drawnFirst_];
        // Every label node has its texture, hidden or not: a renderer may visit any node.
        if (nodes.label != nullptr && nodes.label->texture() != root->texture) {
            nodes.label->setTexture(root->texture);
            nodes.label->setSourceRect(QRectF(state.labelSource.topLeft() * labelImage_.devicePixelRatio(),
                                              state.labelSource.size() * labelImage_.devicePixelRatio()));
        }
        const double opacity = state.visible ? OpacityAt(state, now) : 0.0;
        if (nodes.group->opacity() != opacity)
            nodes.group->setOpacity(opacity);
        if (opacity == 0.0)
            continue;
        const double x = state.line.basePos * viewScale_;
        nodes.line->setRect(QRectF(x, 0, 1, lineHeight));
        if (nodes.endLine != nullptr)
            nodes.endLine->setRect(QRectF(x + 3, 0, 3, lineHeight));
        if (nodes.label != nullptr) {
            nodes.label->setRect(state.labelShown
                                     ? QRectF(std::round(x + kLabelX), kLabelY, state.labelSource.width(),
                                              state.labelSource.height())
                                     : QRectF());
        }
    }
    return root;
}

}  // namespace brix::qt

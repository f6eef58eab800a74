#pragma once

#include <QAbstractAnimation>
#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QQuickItem>
#include <QRect>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace brix::qt {

// BarsBeatsGrid: the bar and beat lines of the timeline's bar row with their labels, drawn by one item
// of the scene graph instead of an item per line. Each line is a 1-pixel line over the item's height
// at its position in unscaled pixels times the view scale (the end bar adds a 3-pixel line 3 pixels to
// its right), with its label at (3, 10) from the line in pixel size 10: bars white on a lighter line,
// beats grey on a darker one. All labels are drawn from one picture made when the lines are set.
// A line is shown or hidden at once, or by a 500 ms linear fade of its opacity (hidden when a fade
// out ends); its label is drawn only while asked for. An earlier line is drawn over a later one.
// Once told the part of the row in view, the item draws only the lines in and around it (a view's
// width either side), so on a long song a zoom or scroll step touches the lines near the view only,
// and a scroll step within that stretch changes no node of the grid. The lines are painted into a
// strip one pixel high that the item's height stretches and the labels into a strip of their
// height, each in pieces of at most 2048 pixels: a few textured nodes however many lines the stretch
// holds, since a renderer's cost grows with the nodes under a moved or changed item.
// Owner: the BarsBeatsViewController, as a child item of the bar row. Thread: GUI thread; the nodes are
// made in updatePaintNode while the GUI thread waits.
class BarsBeatsGrid : public QQuickItem {
    Q_OBJECT

public:
    static constexpr int kFadeMs = 500;
    static constexpr double kLabelX = 3;
    static constexpr double kLabelY = 10;
    static constexpr int kLabelPixelSize = 10;
    // The end bar's second line: its offset from the line and its width, in pixels.
    static constexpr int kEndLineX = 3;
    static constexpr int kEndLineWidth = 3;

    struct Line {
        double basePos = 0;  // unscaled pixels
        QString label;
        bool isBar = true;
        bool isEndBar = false;
    };

    explicit BarsBeatsGrid(QQuickItem* parent);
    ~BarsBeatsGrid() override;

    // Replaces the lines: each is shown at once, with its label.
    void SetLines(std::vector<Line> lines);
    std::size_t GetLineCount() const { return lines_.size(); }
    const Line& GetLine(std::size_t i) const { return lines_[i].line; }

    void SetViewScale(double scale);
    double GetViewScale() const { return viewScale_; }
    // The part of the row in view, in unscaled pixels.
    void SetViewRange(double start, double end);
    // The lines drawn, [first, last): all of them until a view range is set.
    std::size_t GetFirstDrawnLine() const { return drawnFirst_; }
    std::size_t GetLastDrawnLine() const { return drawnLast_; }

    // The whole pixel of the item where a line at basePos (unscaled pixels) is drawn at the view scale.
    static int DrawnPixel(double basePos, double viewScale);
    // The line's left edge and the right edge of its label (the line's own width when it has none), in
    // whole pixels of the item.
    int GetX(std::size_t i) const;
    int GetRightEdge(std::size_t i) const;

    // The line drawn at the whole pixel of the item at this scale: where several are, the earliest, which
    // is drawn over the others. A line hidden, or fading out, is not drawn there; none when no line is.
    std::optional<std::size_t> ShownLineAt(int pixel) const;

    void SetLabelShown(std::size_t i, bool shown);
    bool IsLabelShown(std::size_t i) const { return lines_[i].labelShown; }

    // Shows or hides the line: at once (full opacity when shown), or by a fade from its opacity.
    void SetShown(std::size_t i, bool shown, bool fade);
    // A line is shown from the start of its fade in to the end of its fade out.
    bool IsShown(std::size_t i) const;
    double GetOpacity(std::size_t i) const;
    bool IsFading() const;
    // The time the fades run on, in ms from any origin: the grid's own steady clock unless one is set
    // here (a test steps it by hand).
    void SetClock(std::function<qint64()> now) { now_ = std::move(now); }

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;

private:
    enum class Fade { None, In, Out };
    struct State {
        Line line;
        bool labelShown = true;
        bool visible = true;
        double opacity = 1.0;  // at the fade's start while fading
        Fade fade = Fade::None;
        qint64 fadeStart = 0;  // ms of clock_
        double labelAdvance = 0;  // the label's width in pixels
        QRect labelSource;        // the label's place in the texture
    };

    // Drives the fades: a tick for each animation frame while a line fades.
    class FadeClock : public QAbstractAnimation {
    public:
        explicit FadeClock(BarsBeatsGrid& grid) : QAbstractAnimation(&grid), grid_(grid) {}
        int duration() const override { return -1; }

    protected:
        void updateCurrentTime(int) override { grid_.Tick(); }

    private:
        BarsBeatsGrid& grid_;
    };

    void Tick();
    // Ends the fades whose time is up; true while any line still fades.
    bool SettleFades();
    double OpacityAt(const State& state, qint64 now) const;
    void MakeLabelImage();
    // Picks the lines drawn around the view; true when they changed.
    bool ChooseDrawnLines();
    // The pixels of the item the drawn lines and their labels cover, [left, right).
    struct Stretch {
        int left = 0;
        int right = 0;
    };
    Stretch PaintedStretch() const;
    // How far right of its line's pixel a line reaches with its end line and label.
    static int Reach(const State& state);
    // Paints the drawn lines into `lines` (one pixel high) and their labels into `labels`, both
    // starting at pixel `left` of the item.
    void PaintPiece(int left, QImage& lines, QImage& labels) const;
    void FollowParentHeight();
    qint64 Now() const { return now_ ? now_() : clock_.elapsed(); }

    std::vector<State> lines_;
    double viewScale_ = 1.0;
    QFont font_;
    QElapsedTimer clock_;
    std::function<qint64()> now_;
    FadeClock fadeClock_;
    QImage labelImage_;
    int labelHeight_ = 1;  // of a label in the picture, in pixels
    bool viewKnown_ = false;
    double viewStart_ = 0;  // unscaled pixels
    double viewEnd_ = 0;
    double drawnStart_ = 0;  // the stretch of the row whose lines have nodes, unscaled pixels
    double drawnEnd_ = 0;
    std::size_t drawnFirst_ = 0;
    std::size_t drawnLast_ = 0;
    QColor barColour_;
    QColor beatColour_;
    QColor barLabelColour_;
    QColor beatLabelColour_;
};

}  // namespace brix::qt

// The song timeline on a real display (Xvfb in ctest), at two zoom levels, saved in the build folder so
// a person can check that labels keep apart and every edit can be seen; after a zoom, the bar lines
// are drawn where the grid puts them.

#include "TimelineFixture.h"
#include "WindowPicture.h"

#include <QColor>
#include <QImage>
#include <QMetaObject>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

// Every bar line the grid shows in the timeline's visible part is drawn at its place: the pixel above
// its label has the bar line's colour, and the one two pixels left of it has not.
void ExpectBarLinesWhereTheGridPutsThem(QQuickWindow& window, const brix::qt::BarsBeatsGrid& grid,
                                        const QQuickItem& flickable)
{
    const QImage picture = window.grabWindow();
    ASSERT_FALSE(picture.isNull());
    const QRectF visible = flickable.mapRectToScene(flickable.boundingRect());
    const QColor barColour = QColor("#282828").lighter(200);
    const int y = qRound(grid.mapToScene(QPointF(0, 2)).y() * picture.devicePixelRatio());
    int checked = 0;
    for (std::size_t i = 0; i < grid.GetLineCount(); ++i) {
        if (!grid.GetLine(i).isBar || !grid.IsShown(i))
            continue;
        const double x = grid.mapToScene(QPointF(grid.GetX(i), 0)).x();
        // Clear of the visible part's edges and the shadow along its right.
        if (x < visible.left() + 2 || x > visible.right() - 60)
            continue;
        const int column = qRound(x * picture.devicePixelRatio());
        EXPECT_EQ(picture.pixelColor(column, y), barColour) << "bar line " << i << " at x " << x;
        EXPECT_NE(picture.pixelColor(column - 2, y), barColour) << "beside bar line " << i << " at x " << x;
        ++checked;
    }
    EXPECT_GE(checked, 5);
}

using musical_test::TimelineSong;
using musical_test::TimelineTest;

TEST_F(TimelineTest, PicturesAtTwoZoomLevels)
{
    CreateTimeline(true, 1300);
    controller_->LoadSong("1");
    controller_->SetPlayheadPosition(3 * TimelineSong::kBar + TimelineSong::kBeat);
    const QString folder = QString::fromUtf8(PICTURES_DIR);
    musical_test::SaveWindowPicture(host_.get(), folder, QStringLiteral("timeline_scale_1_0"));

    QMetaObject::invokeMethod(TimelineItem(), "zoomout", Q_ARG(double, 0.6), Q_ARG(bool, false));
    // Let the beat lines finish fading out before the picture.
    const brix::qt::BarsBeatsGrid& grid = *controller_->GetBarsBeatsView().GetGrid();
    ASSERT_TRUE(musical_test::WaitFor([&grid] { return !grid.IsFading(); }));
    musical_test::SaveWindowPicture(host_.get(), folder, QStringLiteral("timeline_scale_0_4"));
    ExpectBarLinesWhereTheGridPutsThem(*qobject_cast<QQuickWindow*>(host_.get()), grid,
                                       *qobject_cast<QQuickItem*>(Find("timelineFlickable")));
}

}  // namespace

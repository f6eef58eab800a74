/*
 * A fixture for edit-tool dialogs. SetUp points the fake engine's bar, tick, shift and network
 * queries at fixture fields, then builds the panel. MakeTool builds the tool and spies on its
 * closing and valuesUpdated signals. The lookup helpers search the tool's window by object name,
 * so they need MakeTool to have run first. TearDown drops the spies before the tool.
 */
#include "EditToolFixture.h"

#include <QMetaObject>

namespace musical_test {

using ::testing::_;

void EditToolTest::SetUp()
{
    EditTest::SetUp();
    bars_ = song_.barsBeats;
    // Each default reads its field through this at call time, so a test that changes bars_,
    // startTick_, shiftRoom_ or networks_ after SetUp changes what the engine returns.
    ON_CALL(*engine_, GetBarsBeats(_)).WillByDefault([this](const std::string&) { return bars_; });
    ON_CALL(*engine_, GetMinStartTickIndex()).WillByDefault([this] { return startTick_; });
    ON_CALL(*engine_, GetBarBeatByTick(_)).WillByDefault([this](unsigned int tick) { return PositionAt(tick); });
    ON_CALL(*engine_, GetBarBeatLeftByTick(_)).WillByDefault([this](unsigned int tick) { return PositionAt(tick); });
    ON_CALL(*engine_, GetAvailableShiftAfterBarBeat(_, _)).WillByDefault([this](unsigned int, bool) {
        return shiftRoom_;
    });
    ON_CALL(*engine_, GetNetworks()).WillByDefault([this] { return networks_; });
    CreatePanel();
}

void EditToolTest::TearDown()
{
    // The spies watch the tool, so they are destroyed before it is.
    closing_.reset();
    updated_.reset();
    tool_.reset();
    EditTest::TearDown();
}

void EditToolTest::MakeTool(const ToolFactory& factory, const char* closingSignal, bool withEditController)
{
    // When withEditController is false, the tool is built with a null edit controller.
    tool_ = factory(Engine(), withEditController ? controller_.get() : nullptr, engine_);
    ASSERT_NE(Window(), nullptr);
    closing_ = std::make_unique<QSignalSpy>(tool_.get(), closingSignal);
    updated_ = std::make_unique<QSignalSpy>(tool_.get(), SIGNAL(valuesUpdated()));
}

QObject* EditToolTest::Child(const char* name) const
{
    QObject* child = FindByName(Window(), QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

QString EditToolTest::Text(const char* combo) const
{
    QObject* child = Child(combo);
    return child == nullptr ? QString() : child->property("displayText").toString();
}

void EditToolTest::Choose(const char* combo, int index) const
{
    if (QObject* child = Child(combo))
        child->setProperty("currentIndex", index);
}

void EditToolTest::Press(const char* button) const
{
    if (QObject* child = Child(button))
        QMetaObject::invokeMethod(child, "clicked");
}

TL::BarsBeats EditToolTest::PositionAt(std::uint32_t tick) const
{
    // Returns the last record whose tick is at or before tick, with bars_ non-empty and ascending
    // by tick. A tick before the first record gives the first record. For example, with records at
    // 0 and 1920, tick 1000 gives the record at 0.
    TL::BarsBeats found = *bars_.begin();
    for (const TL::BarsBeats& record : bars_) {
        if (record.tick <= tick)
            found = record;
    }
    return found;
}

int EditToolTest::HistorySteps() const
{
    int steps = 0;
    // Undoes until nothing is left, then redoes the same number of steps, so the editor ends in
    // the state it started in.
    while (editor_->CanUndo()) {
        editor_->Undo();
        ++steps;
    }
    for (int i = 0; i < steps; ++i)
        editor_->Redo();
    return steps;
}

}  // namespace musical_test

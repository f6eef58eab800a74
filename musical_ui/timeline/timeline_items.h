#pragma once

#include "qml_controller.h"

#include <brix_core/BrixEvent.h>

#include <QString>

#include <map>
#include <memory>
#include <string>

class QQmlComponent;
class QQmlEngine;
class QQuickItem;

namespace brix::qt {

// The colour of a region of the timeline by its colour key (0 cut, 1 skip, 2 repeat, 3 vamp, 4 tempo
// scale, 5 transposition, 6 click, 8 spare); "#cccccc" for a key without a colour.
const std::map<int, std::string>& RegionColours();
std::string RegionColour(int colourKey);

// The folder of the program's QML documents in the resources.
inline constexpr const char* kMusicalUiQmlFolder = "qrc:/qt/qml/com/fernwhistlestudios/musical_ui/qml/";

// ItemDocuments: the QML documents of the timeline's row items, each loaded on first use and kept, so
// that making an item does not load its document again.
// Owner: the timeline controller. Thread: GUI thread only.
class ItemDocuments {
public:
    explicit ItemDocuments(QQmlEngine* engine);
    ~ItemDocuments();
    ItemDocuments(const ItemDocuments&) = delete;
    ItemDocuments& operator=(const ItemDocuments&) = delete;

    // The document of the file in the program's QML folder.
    QQmlComponent& Get(const QString& file);

private:
    QQmlEngine* engine_;
    std::map<QString, std::unique_ptr<QQmlComponent>> loaded_;
};

// BrixEventController: one item of the timeline's rows, with the QML item it creates as a child of the
// row item and owns. It shows a change-log event (not owned; it points into the timeline controller's
// copy of the song log, and is pointed at the next copy when an update keeps the item) or, for key,
// tempo and meter labels, none (null).
// A click toggles `selected` and reports the event; double-click and drag are reported as they come.
// Owner: the TimelineController, which retires items with Retire() (never deletes one while a handler
// of its item may be running). Thread: GUI thread only.
class BrixEventController : public QmlController {
    Q_OBJECT

public:
    BrixEventController(const cmn::BrixEvent* event, bool editable, QQuickItem* parent, QQmlComponent& document);

    const cmn::BrixEvent* GetEvent() const { return event_; }
    // Points the item at an event equal to its own, in a newer copy of the log.
    void SetEvent(const cmn::BrixEvent* event) { event_ = event; }
    // Whether the operator dragged or resized the item: its QML item no longer follows its base
    // position, so an update never keeps it.
    bool WasDragged() const { return dragged_; }
    bool IsEditable() const { return editable_; }
    void SetEditable(bool editable);
    bool IsSelected() const { return selected_; }
    void SetSelected(bool selected);
    // The item's scale: its "viewScale" (regions send it through their SetViewScale signal).
    virtual void ApplyViewScale(double scale);

    // Hides the item at once, cuts its signals and deletes this controller (and so its item) through
    // the event loop: a signal handler of the item or of this controller may still be on the stack.
    void Retire();

signals:
    void SelectedSignal(const cmn::BrixEvent* event);
    void DoubleClickedSignal();
    // Where the operator dropped the item, in unscaled pixels: its start and end (a region's edge that
    // was not dragged stays where it is drawn).
    void DraggedSignal(const cmn::BrixEvent* event, double start, double end, bool adjustLeft, bool adjustRight);

protected slots:
    void Clicked_();
    void DoubleClicked_();
    void Dragged_(double start, double end, bool adjustLeft = false, bool adjustRight = false);

private:
    const cmn::BrixEvent* event_;
    bool editable_ = false;
    bool selected_ = false;
    bool dragged_ = false;
};

// A change-log region (TimeRegion.qml): position and width in unscaled pixels, colour by key.
class TimeRegionController : public BrixEventController {
    Q_OBJECT

public:
    TimeRegionController(const cmn::BrixEvent* event, bool editable, QQuickItem* parent, double position,
                         double width, int colourKey, ItemDocuments& documents);

    int GetColourKey() const { return colourKey_; }
    void ApplyViewScale(double scale) override;

signals:
    void SetBasePosition(double position);
    void SetViewScale(double scale);

private:
    int colourKey_;
};

// A caesura mark (TimeLineCaesura.qml).
class TimeLineCaesuraController : public BrixEventController {
    Q_OBJECT

public:
    TimeLineCaesuraController(const cmn::BrixEvent* event, bool editable, double position, QQuickItem* parent,
                              ItemDocuments& documents);
};

// A labelled marker (TimeLineMarker.qml): change-log markers and the key, tempo and meter labels.
class TimeLineMarkerController : public BrixEventController {
    Q_OBJECT

public:
    TimeLineMarkerController(const cmn::BrixEvent* event, bool editable, const std::string& label, double position,
                             QQuickItem* parent, ItemDocuments& documents);

    void SetVisibleLabel(bool visible);
    bool IsLabelVisible() const;
    // A marker covered by the next one at the same place draws nothing: its label or diamond would
    // run under the next one's.
    void SetCovered(bool covered);
};

// An OSC cue glyph (TimeLineGlyph.qml).
class TimeLineGlyphController : public BrixEventController {
    Q_OBJECT

public:
    TimeLineGlyphController(const cmn::BrixEvent* event, bool editable, double position, QQuickItem* parent,
                            ItemDocuments& documents, const QString& glyphPath, bool enableOsc);
};

}  // namespace brix::qt

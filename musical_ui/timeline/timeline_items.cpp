/*
 * Builds the controllers that put timeline row items on screen from QML documents, which
 * ItemDocuments loads once per file name and shares between items. A BrixEventController creates
 * its QML item under the row item, pushes state into it through properties such as "editable",
 * "selected" and "viewScale", and turns the item's clicked, doubleClicked and dragged signals into
 * its own signals carrying the event pointer. Each subclass picks its document, connects the
 * signals its item offers and sets its starting properties. Region colours come from a fixed key
 * table with a grey fallback.
 */
#include "timeline_items.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QUrl>
#include <QVariant>

namespace brix::qt {

namespace {

QUrl DocumentUrl(const QString& file)
{
    // file is appended straight after the folder, so it is a bare name such as "TimeRegion.qml".
    return QUrl(QString::fromLatin1(kMusicalUiQmlFolder) + file);
}

}  // namespace

const std::map<int, std::string>& RegionColours()
{
    // Built once on the first call and shared by every later call; key 7 has no entry.
    static const std::map<int, std::string> colours{
        {0, "#DC143C"}, {1, "#6e3493"}, {2, "#DAA520"}, {3, "#00BFFF"},
        {4, "#0d6d97"}, {5, "#FFFF00"}, {6, "#3da893"}, {8, "#FF66CC"},
    };
    return colours;
}

std::string RegionColour(int colourKey)
{
    const auto found = RegionColours().find(colourKey);
    // A key absent from the table, such as 7 or -1, gives "#cccccc".
    return found == RegionColours().end() ? std::string("#cccccc") : found->second;
}

ItemDocuments::ItemDocuments(QQmlEngine* engine) : engine_(engine)
{
}

ItemDocuments::~ItemDocuments() = default;

QQmlComponent& ItemDocuments::Get(const QString& file)
{
    // operator[] inserts an empty pointer the first time a name is asked for, so the component is
    // created only then and every later call returns that same component.
    std::unique_ptr<QQmlComponent>& document = loaded_[file];
    if (!document)
        document = std::make_unique<QQmlComponent>(engine_, DocumentUrl(file));
    return *document;
}

BrixEventController::BrixEventController(const cmn::BrixEvent* event, bool editable, QQuickItem* parent,
                                         QQmlComponent& document)
    : QmlController(document, parent, true), event_(event)
{
    // editable_ starts false, so passing false returns early and never writes the property; only
    // true reaches the QML item here.
    SetEditable(editable);
    // With no QML object the controller still keeps its flags, but no click is reported.
    if (QObject* item = GetQmlObject())
        connect(item, SIGNAL(clicked()), this, SLOT(Clicked_()));
}

void BrixEventController::SetEditable(bool editable)
{
    if (editable == editable_)
        return;
    editable_ = editable;
    if (QObject* item = GetQmlObject())
        item->setProperty("editable", editable);
}

void BrixEventController::SetSelected(bool selected)
{
    // Unlike SetEditable, this always writes the property, even when the value is unchanged.
    selected_ = selected;
    if (QObject* item = GetQmlObject())
        item->setProperty("selected", selected);
}

void BrixEventController::ApplyViewScale(double scale)
{
    if (QObject* item = GetQmlObject())
        item->setProperty("viewScale", scale);
}

void BrixEventController::Retire()
{
    if (QObject* item = GetQmlObject()) {
        // Hidden at once, because the deletion below waits for the event loop.
        item->setProperty("visible", false);
        // Cuts the item's connections into this controller; the next line cuts this controller's
        // own outgoing signals.
        QObject::disconnect(item, nullptr, this, nullptr);
    }
    disconnect();
    deleteLater();
}

void BrixEventController::Clicked_()
{
    // event_ is null for key, tempo and meter labels, so receivers get null for those.
    SetSelected(!selected_);
    emit SelectedSignal(event_);
}

void BrixEventController::DoubleClicked_()
{
    emit DoubleClickedSignal();
}

void BrixEventController::Dragged_(double start, double end, bool adjustLeft, bool adjustRight)
{
    // Never reset, so the item stays marked as dragged for the rest of its life.
    dragged_ = true;
    emit DraggedSignal(event_, start, end, adjustLeft, adjustRight);
}

TimeRegionController::TimeRegionController(const cmn::BrixEvent* event, bool editable, QQuickItem* parent,
                                           double position, double width, int colourKey, ItemDocuments& documents)
    : BrixEventController(event, editable, parent, documents.Get(QStringLiteral("TimeRegion.qml"))), colourKey_(colourKey)
{
    if (QObject* item = GetQmlObject()) {
        // Only regions report which edge moved; the other items use the two-argument form, whose
        // edge flags default to false.
        connect(item, SIGNAL(dragged(double,double,bool,bool)), this, SLOT(Dragged_(double,double,bool,bool)));
        connect(item, SIGNAL(doubleClicked()), this, SLOT(DoubleClicked_()));
        // The connection must exist before the emit below, or the starting position would never
        // reach the item.
        connect(this, SIGNAL(SetBasePosition(double)), item, SLOT(basePositionSet(double)));
        connect(this, SIGNAL(SetViewScale(double)), item, SLOT(viewScaleSet(double)));
        item->setProperty("baseWidth", width);
        emit SetBasePosition(position);
        item->setProperty("baseColor", QString::fromStdString(RegionColour(colourKey)));
    }
}

void TimeRegionController::ApplyViewScale(double scale)
{
    // Regions take the scale through the item's viewScaleSet slot instead of the "viewScale"
    // property the base class writes.
    emit SetViewScale(scale);
}

TimeLineCaesuraController::TimeLineCaesuraController(const cmn::BrixEvent* event, bool editable, double position,
                                                     QQuickItem* parent, ItemDocuments& documents)
    : BrixEventController(event, editable, parent, documents.Get(QStringLiteral("TimeLineCaesura.qml")))
{
    if (QObject* item = GetQmlObject()) {
        connect(item, SIGNAL(doubleClicked()), this, SLOT(DoubleClicked_()));
        connect(item, SIGNAL(dragged(double,double)), this, SLOT(Dragged_(double,double)));
        item->setProperty("basePosition", position);
    }
}

TimeLineMarkerController::TimeLineMarkerController(const cmn::BrixEvent* event, bool editable,
                                                   const std::string& label, double position, QQuickItem* parent,
                                                   ItemDocuments& documents)
    : BrixEventController(event, editable, parent, documents.Get(QStringLiteral("TimeLineMarker.qml")))
{
    if (QObject* item = GetQmlObject()) {
        connect(item, SIGNAL(doubleClicked()), this, SLOT(DoubleClicked_()));
        connect(item, SIGNAL(dragged(double,double)), this, SLOT(Dragged_(double,double)));
        item->setProperty("basePosition", position);
        item->setProperty("labelText", QString::fromStdString(label));
    }
}

void TimeLineMarkerController::SetVisibleLabel(bool visible)
{
    if (QObject* item = GetQmlObject())
        item->setProperty("visibleLabel", visible);
}

bool TimeLineMarkerController::IsLabelVisible() const
{
    QObject* item = GetQmlObject();
    // Reads the item's current property, so it reports false when there is no item.
    return item != nullptr && item->property("visibleLabel").toBool();
}

void TimeLineMarkerController::SetCovered(bool covered)
{
    if (QObject* item = GetQmlObject())
        item->setProperty("covered", covered);
}

TimeLineGlyphController::TimeLineGlyphController(const cmn::BrixEvent* event, bool editable, double position,
                                                 QQuickItem* parent, ItemDocuments& documents,
                                                 const QString& glyphPath, bool enableOsc)
    : BrixEventController(event, editable, parent, documents.Get(QStringLiteral("TimeLineGlyph.qml")))
{
    if (QObject* item = GetQmlObject()) {
        connect(item, SIGNAL(doubleClicked()), this, SLOT(DoubleClicked_()));
        connect(item, SIGNAL(dragged(double,double)), this, SLOT(Dragged_(double,double)));
        item->setProperty("basePosition", position);
        item->setProperty("enableOsc", enableOsc);
        item->setProperty("glyphPath", glyphPath);
    }
}

}  // namespace brix::qt

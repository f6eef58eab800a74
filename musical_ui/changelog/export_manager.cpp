/*
 * Turns the current change log into a PDF. BuildHtml gets the editor from the show manager and
 * assembles one HTML page: a header, the show's metadata, a table of contents, a section for each
 * song that has events or markers, and the network paths. ExportChangelog loads that HTML into a
 * QTextDocument. It then replaces each image whose key BuildSvgMap maps with an inline object,
 * which SvgInlineObject draws from the SVG resource, so the icons print as vectors. The HTML names
 * images by key rather than by path, and the map links the two. The document is laid out at the
 * screen's logical resolution and printed to an A4 QPdfWriter through a QSaveFile, which replaces
 * the target only when the whole write commits.
 */
#include "export_manager.h"

#include "ShowManager.h"

#include <brix_core/Editor.h>
#include <brix_player_core/Interface.h>

#include <fennic/NumericStringCompare.h>

#include <QAbstractTextDocumentLayout>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

namespace brix::qt {

namespace {

// Qt format: month-day-year, then the time and the time zone; used for both the log file's date
// and today's date.
constexpr char kDateFormat[] = "MM-dd-yyyy hh:mm:ss t";
// A line of 52 underscores in the muted meta style, placed between the parts of the document.
const QString kSeparator = "<p class='meta'>" + QString(52, QChar('_')) + "<br/></p>";
const QString kHeaderSpacer = "<div class='songHeaderSpacer'>&nbsp;</div>";

// Every text that comes from the show, editor or engine passes through here, so characters such as
// < or & print as text instead of being parsed as markup.
QString Escaped(const std::string& text)
{
    return QString::fromStdString(text).toHtmlEscaped();
}

// One line of a song's table: a change-log event or a marker.
struct EventRow {
    QString type;   // escaped
    QString icon;   // image key; empty for an unknown kind
    QString value;  // HTML fragment
    // The printed bar text for inTick and outTick, as built by RowBuilder::Cell; the ticks below,
    // not these cells, decide the row order.
    QString inCell;
    QString outCell;
    std::uint32_t inTick = 0;
    std::uint32_t outTick = 0;
};

const char* const kStyleSheet =
    "body { font-family: Arial, sans-serif; font-size: 9pt; color: #111; }\n"
    ".header { width: 100%; margin-bottom: 11pt; }\n"
    ".header td { border: none; padding: 0; vertical-align: middle; }\n"
    ".songHeader { font-size: 15pt; margin: 5pt 0 6pt 0; font-weight: 600; margin-bottom: 2pt; }\n"
    ".meta { color: #555; margin: 0; }\n"
    ".muted { color: #666; }\n"
    "table.events { width: 100%; border-collapse: collapse; margin-bottom: 0; }\n"
    "table.events th, table.events td { border: 1px solid #DDD; padding: 6px 8px; vertical-align: top; }\n"
    "table.events th { background: #FFFFFF; border-color: #B7D7F0; text-align: left; }\n"
    ".songHeaderSpacer { height: 1pt; }\n"
    "table.events tr.rowA td { background: #EEEEEE; }\n"
    "table.events tr.rowB td { background: #FFFFFF; }\n"
    "table.events thead tr th { background: #FFFFFF; }\n"
    "table.metaPlain { width: 100%; border-collapse: collapse; margin: 8pt 0 12pt 0; }\n"
    "table.metaPlain td { border: none; padding: 1pt 6pt; vertical-align: top; }\n"
    "table.metaPlain td.k { font-weight: 700; white-space: nowrap; width: 120pt; padding-left: 0; }\n"
    "table.metaPlain td.v { padding-left: 10pt; }\n"
    ".num { text-align: right; white-space: nowrap; }\n"
    ".songSpacer { height: 18pt; }\n";

// The song's title and anchor.
struct SongIdentity {
    QString anchor;
    QString title;
};

// A missing or empty name gives "Song 12", and a name gives "Song 12: Overture". The anchor
// song_12 is shared by the table-of-contents link and the section header.
SongIdentity IdentityOf(const std::string& song, const Interface::SongNames& names)
{
    const QString number = Escaped(song);
    const auto name = names.find(song);
    const QString title = name != names.end() && !name->second.empty()
                              ? QString("Song %1: %2").arg(number, Escaped(name->second))
                              : QString("Song %1").arg(number);
    return {QString("song_%1").arg(number), title};
}

// Attacca values 0, 1 and 2 map to the check, continue and skip icons; any other value prints no
// playback-state line at all.
QString PlaybackState(std::uint8_t attacca)
{
    const char* icon = attacca == 0 ? "icon-check" : attacca == 1 ? "icon-continue" : attacca == 2 ? "icon-skip" : nullptr;
    if (icon == nullptr)
        return {};
    return QString("<table cellspacing='0' cellpadding='0' style='margin:2pt 0 6pt 0;'><tr><td "
                   "style='font-size:9pt; padding-right:8pt;'>Playback State: </td><td><img src='%1' "
                   "width='12' height='12'/></td></tr></table>")
        .arg(icon);
}

class RowBuilder {
public:
    // Holds only references, so the song string, editor and engine must outlive the builder;
    // BuildHtml makes one builder per song, inside its loop.
    RowBuilder(const std::string& song, const CL::Editor& editor, Interface& engine)
        : song_(song), editor_(editor), engine_(engine)
    {
    }

    EventRow Build(const cmn::BrixEvent& event) const
    {
        EventRow row;
        row.inTick = event.start();
        row.outTick = event.end();
        // Read for every event, but only the kinds that use a count print it.
        const int count = event.int_value();
        switch (event.code()) {
        case codes::vamp:
            // A count of 0 prints the infinity sign; 4 prints 4.
            Describe(row, "Vamp", "icon-vamp", count == 0 ? QString(QChar(0x221E)) : QString::number(count));
            break;
        case codes::repeat:
            Describe(row, "Repeat", "icon-repeat", QString("%1x").arg(count));
            break;
        case codes::cut:
            Describe(row, "Cut", "icon-cut", {});
            break;
        case codes::transpose:
            Describe(row, "Transpose", "icon-transpose",
                     count < 0 ? QString::number(count) : QString("+%1").arg(count));
            break;
        case codes::tempoScale:
            Describe(row, "Scale Tempo", "icon-tempo",
                     QString("%1%").arg(QString::number(event.float_value() * 100, 'g', 6)));
            break;
        case codes::marker:
            Describe(row, "Marker", "icon-marker", Escaped(event.value()));
            // Markers, caesuras and OSC events are points in time: the out tick is forced to the
            // start, so the Out cell matches In and is blanked below.
            row.outTick = event.start();
            break;
        case codes::click:
            Describe(row, "Click", "icon-click",
                     QString("<img src='notehead-%1' style='height:10pt; width:auto; vertical-align:middle;'/>")
                         .arg(count));
            break;
        case codes::fermata:
            Describe(row, "Skip", "icon-fermata", {});
            break;
        case codes::caesura: {
            const int target = event.VersionTarget();
            Describe(row, "Caesura", "icon-caesura",
                     target == 0   ? QString()
                     : target == 1 ? QString("T|W only")
                     : target == 2 ? QString("V|S only")
                                   : QString::number(target));
            row.outTick = event.start();
            break;
        }
        case codes::osc:
            Describe(row, "Osc", "icon-osc", OscText(event.osc_properties()));
            row.outTick = event.start();
            break;
        // Unknown codes keep an empty type, icon and value, but still get In and Out cells.
        default:
            break;
        }
        row.inCell = Cell(row.inTick);
        row.outCell = Cell(row.outTick);
        // An Out cell equal to the In cell is blanked with spaces, so point events and zero-length
        // spans show only their In cell.
        if (row.outCell == row.inCell)
            row.outCell = "    ";
        return row;
    }

private:
    static void Describe(EventRow& row, const char* type, const char* icon, QString value)
    {
        row.type = QString(type).toHtmlEscaped();
        row.icon = icon;
        row.value = std::move(value);
    }

    // Prints only the message when its network id matches none of the editor's networks; otherwise
    // it also names the target network.
    QString OscText(const CL::OscProperties& osc) const
    {
        const auto& networks = editor_.GetNetworks();
        const auto network = std::find_if(networks.begin(), networks.end(), [&](const CL::NetworkPath& path) {
            return path.NetworkId() == osc.NetworkId();
        });
        if (network == networks.end())
            return Escaped(osc.Message());
        return QString("Send \"%1\" to \"%2\"").arg(Escaped(osc.Message()), Escaped(network->Name()));
    }

    // The bar text of the beat at or before the tick, and the ticks past that beat when there are any.
    // The offset is measured from the floor beat itself, so an event just after a beat at tick 0 keeps
    // its offset.
    QString Cell(std::uint32_t tick) const
    {
        // Example: with a beat at 960, tick 1000 gives offset 40 and prints the bar text followed
        // by a muted |40; tick 960 prints only the bar text. Asterisks are stripped from the
        // engine's bar text.
        const std::uint32_t floor = editor_.GetBarBeatFloorTick(song_, tick);
        const std::uint32_t offset = tick > floor ? tick - floor : 0;
        const QString bar = Escaped(engine_.GetBarString(song_, floor)).remove('*');
        if (offset == 0)
            return bar;
        return QString("%1<span class='muted'>|%2</span>").arg(bar).arg(offset);
    }

    const std::string& song_;
    const CL::Editor& editor_;
    Interface& engine_;
};

QString SongSection(const SongIdentity& identity, std::vector<EventRow> rows,
                    std::uint8_t attacca)
{
    // Stable, so rows equal in both ticks keep the log's order from one export to the next.
    std::stable_sort(rows.begin(), rows.end(), [](const EventRow& a, const EventRow& b) {
        // Rows arrive unsorted and are taken by value: ordered by In tick, with ties broken by Out
        // tick.
        return a.inTick != b.inTick ? a.inTick < b.inTick : a.outTick < b.outTick;
    });
    // This id is what the table of contents' #song_N links jump to.
    QString html = QString("<div id='%1' class='songHeader'>%2</div>").arg(identity.anchor, identity.title);
    html += PlaybackState(attacca);
    html += kHeaderSpacer;
    // Reached when the song's lists held no non-null events; a placeholder line takes the place of
    // the table.
    if (rows.empty()) {
        html += "<div class='noEvents'>No events for this song</div><div class='songSpacer'>&nbsp;</div>";
        return html;
    }
    // The Type header spans two columns: one for the icon image and one for the bold type name.
    html += "<table class='events'><thead><tr><th style='width:6%;'>#</th>"
            "<th colspan='2' style='text-align:center;padding-right: 33px;'>Type</th>"
            "<th style='width:22%;'>In</th><th style='width:22%;'>Out</th><th style='width:20%;'>Value</th>"
            "</tr></thead><tbody>";
    int i = 0;
    for (const EventRow& row : rows) {
        ++i;
        // Odd rows get rowA (grey) and even rows rowB (white), so numbering from 1 starts grey;
        // the chained arg calls fill %1, then %2, then %3 to %7 in order.
        html += QString("<tr class='%1'><td class='num'>%2</td><td>%3</td><td>%4</td><td>%5</td><td>%6</td>"
                        "<td class='num'>%7</td></tr>")
                    .arg(i % 2 == 1 ? "rowA" : "rowB")
                    .arg(i)
                    .arg(QString("<img src='%1'>").arg(row.icon), QString("<b>%1</b>").arg(row.type),
                         row.inCell, row.outCell, row.value);
    }
    html += "</tbody></table><div class=\"songSpacer\">&nbsp;</div>";
    return html;
}

QString NetworkSection(const CL::NetworkPathVectorT& networks, const QString& oscPort)
{
    // The OSC listening port prints even when no network is defined.
    QString html = "<div class='songHeader'>Network Paths</div>" + kHeaderSpacer +
                   QString("<div class='meta'><b>Osc Listening Port: %1</b></div>").arg(oscPort) + kHeaderSpacer;
    if (networks.empty())
        return html + "<div class='noEvents'>No networks defined</div><div class='songSpacer'>&nbsp;</div>";
    html += "<table class='events'><thead><tr><th style='width: 6%;'>#</th><th style='width: 34%;'>Name</th>"
            "<th style='width: 12%;'>Mode</th><th style='width: 36%;'>IP Address</th>"
            "<th style='width: 12%;'>Port</th></tr></thead><tbody>";
    int i = 0;
    for (const CL::NetworkPath& network : networks) {
        ++i;
        // Mode is tcp or udp according to IsTcp; the port fills the last placeholder in its own
        // arg call.
        html += QString("<tr class='%1'><td>%2</td><td><b>%3</b></td><td>%4</td><td>%5</td><td class='num'>%6</td></tr>")
                    .arg(i % 2 == 1 ? "rowA" : "rowB")
                    .arg(i)
                    .arg(Escaped(network.Name()), network.IsTcp() ? "tcp" : "udp", Escaped(network.IpAddress()))
                    .arg(network.Port());
    }
    return html + "</tbody></table><div class=\"songSpacer\">&nbsp;</div>";
}

// The modification time of the change-log file; a name without a folder lies in the show folder.
QString LogDate(const std::string& changelogFile, const std::string& showFolder)
{
    // A missing change-log name leaves the Log Date cell empty.
    if (changelogFile.empty())
        return {};
    std::filesystem::path path(changelogFile);
    if (!path.has_parent_path())
        path = std::filesystem::path(showFolder) / path;
    const QFileInfo info(QString::fromStdString(path.string()));
    // A file that does not exist also leaves the cell empty, instead of failing the export.
    return info.exists() ? info.lastModified().toString(kDateFormat).toHtmlEscaped() : QString();
}

// The resolution at which a document without a paint device of its own converts points to pixels.
double LayoutDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Falls back to 100 when there is no primary screen; otherwise the logical DPI is rounded to a
    // whole number.
    return screen != nullptr ? std::round(screen->logicalDotsPerInchY()) : 100.0;
}

}  // namespace

SvgInlineObject::SvgInlineObject(QHash<QString, QString> svgMap, QObject* parent)
    : QObject(parent), svgMap_(std::move(svgMap))
{
}

// The width and height come from the properties that ReplaceImagesWithSvgObjects set; a missing or
// non-positive value falls back to 12.
QSizeF SvgInlineObject::intrinsicSize(QTextDocument*, int, const QTextFormat& format)
{
    const double width = format.doubleProperty(kWidthProperty);
    const double height = format.doubleProperty(kHeightProperty);
    return {width > 0 ? width : 12.0, height > 0 ? height : 12.0};
}

void SvgInlineObject::drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int, const QTextFormat& format)
{
    // A key without a path draws nothing, which leaves blank space of the reserved size.
    const QString key = format.stringProperty(kKeyProperty);
    const QString path = svgMap_.value(key);
    if (path.isEmpty())
        return;
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) {
        qDebug() << "SVG INVALID key=" << key << "path=" << path;
        return;
    }
    QRectF box = renderer.viewBoxF();
    // An SVG without a usable view box uses its default size, or 1000 on any side that is empty
    // too, so the scale below never divides by zero.
    if (box.width() <= 0 || box.height() <= 0) {
        const QSize size = renderer.defaultSize();
        box = QRectF(0, 0, size.width() > 0 ? size.width() : 1000, size.height() > 0 ? size.height() : 1000);
    }
    // Scaled by the smaller ratio to keep the aspect ratio, then centred: a 100×50 box in a 12×12
    // rect scales by 0.12 to 12×6 and sits 3 down.
    const double scale = std::min(rect.width() / box.width(), rect.height() / box.height());
    const double width = box.width() * scale;
    const double height = box.height() * scale;
    // Saved and restored so that state the renderer leaves on the painter does not affect the text
    // drawn afterwards.
    painter->save();
    renderer.render(painter, QRectF(rect.x() + (rect.width() - width) / 2, rect.y() + (rect.height() - height) / 2,
                                    width, height));
    painter->restore();
}

void ReplaceImagesWithSvgObjects(QTextDocument& document, const QHash<QString, QString>& svgMap)
{
    struct Found {
        int position;
        int length;
        QTextImageFormat image;
    };
    std::vector<Found> images;
    // A first pass only records the image fragments; the document is edited in a second pass, so
    // the block and fragment iterators are never walked over text that is changing.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && fragment.charFormat().isImageFormat())
                images.push_back({fragment.position(), fragment.length(), fragment.charFormat().toImageFormat()});
        }
    }
    // From the end, so the positions of the fragments not yet replaced stay valid.
    for (auto found = images.rbegin(); found != images.rend(); ++found) {
        const QString key = found->image.name();
        if (!svgMap.contains(key)) {
            qDebug() << "  -> no SVG mapping for key" << key;
            continue;
        }
        // The image's own height wins. Otherwise the logo gets 35, icon- keys get 12 and any other
        // key, such as a notehead, gets 10. The width defaults to the height, or to 35 for the
        // logo.
        const bool logo = key == "brix-logo";
        const double height = found->image.height() > 0 ? found->image.height()
                              : logo                    ? 35.0
                              : key.startsWith("icon-") ? 12.0
                                                        : 10.0;
        const double width = found->image.width() > 0 ? found->image.width() : logo ? 35.0 : height;
        QTextCharFormat object;
        object.setObjectType(SvgInlineObject::kObjectType);
        object.setProperty(SvgInlineObject::kKeyProperty, key);
        object.setProperty(SvgInlineObject::kWidthProperty, width);
        object.setProperty(SvgInlineObject::kHeightProperty, height);
        // The selection covers the whole image fragment and is replaced by one object-replacement
        // character that carries the SVG format.
        QTextCursor cursor(&document);
        cursor.setPosition(found->position);
        cursor.setPosition(found->position + found->length, QTextCursor::KeepAnchor);
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), object);
    }
}

ExportManager::ExportManager(CurrentShowSource showStore, std::shared_ptr<ShowManager> showManager,
                             std::shared_ptr<Interface> engine, int oscPort, QString showName, QUrl target,
                             QString displayName)
    : showStore_(std::move(showStore)),
      showManager_(std::move(showManager)),
      engine_(std::move(engine)),
      showName_(std::move(showName)),
      target_(std::move(target)),
      oscPortText_(QString::number(oscPort)),
      displayName_(std::move(displayName))
{
}

QString ExportManager::BuildHtml()
{
    // With no show source, or no current show, the customer cell stays empty.
    const std::optional<networking::ShowRecord> show = showStore_ ? showStore_() : std::nullopt;
    const QString customer = show ? Escaped(show->customer) : QString();
    // A null editor aborts the export before any HTML is built or any file is written.
    const CL::Editor* editor = showManager_->PauseAndGetEditor();
    if (editor == nullptr)
        throw std::runtime_error("The show has no change log to export.");
    const cmn::BRIXVersion version = editor->GetVersion();
    const QString now = QDateTime::currentDateTime().toString(kDateFormat).toHtmlEscaped();

    QString html = "<!doctype html><html><head><meta charset=\"utf-8\"><style>";
    html += kStyleSheet;
    html += "</style></head><body>";
    html += "<table class='header' style='width:100%; border-collapse:collapse; margin:0 0 10pt 0;'><tr>"
            "<td style='white-space:nowrap; vertical-align:middle; padding-right:12pt;'>"
            "<img src=\"brix-logo\" style=\"height:28pt; width:auto; display:block;\" /></td>"
            "<td style='white-space:nowrap; vertical-align:middle; text-align:left;'>"
            "<span style='font-size:22pt; font-weight:700; line-height:1;'>Event Log Summary</span></td>"
            "<td style='width:100%;'></td></tr></table>";
    html += kSeparator;
    const auto metaRow = [](const QString& label, const QString& value) {
        return QString("<tr><td class='k'>%1</td><td class='v'>%2</td></tr>").arg(label, value);
    };
    html += "<table class='metaPlain'>";
    html += metaRow("Show Name", showName_.toHtmlEscaped());
    html += metaRow("Customer Name     ", customer);
    html += metaRow("Version", QString("%1.%2").arg(version.GetMajor()).arg(version.GetMinor()));
    html += metaRow("Log Date", LogDate(engine_->GetChangelogFilename(), engine_->GetShowDirectory()));
    html += metaRow("Today's Date", now);
    html += "</table>";
    html += kSeparator;

    // Every song with events or markers, in the show's order of song numbers.
    Interface::EventsBySong events = engine_->GetChangeLogPanelEventsForAllSongs();
    Interface::EventsBySong markers = engine_->GetMarkersForAllSongs();
    const Interface::SongNames names = engine_->GetSongNamesBySongNumber();
    // A set keyed by song number, so a song that has both events and markers appears once, ordered
    // by NumericStringCompare.
    std::set<std::string, fennic::NumericStringCompare> songs;
    for (const auto& [song, list] : events)
        songs.insert(song);
    for (const auto& [song, list] : markers)
        songs.insert(song);

    // The table of contents uses the same songs and IdentityOf as the sections, so every link has
    // a matching anchor.
    html += "<div class='songHeader'>Table of Contents</div>" + kHeaderSpacer + "<table class='metaPlain'>";
    for (const std::string& song : songs) {
        const SongIdentity identity = IdentityOf(song, names);
        html += QString("<tr><td class='v'><a href='#%1'>%2</a></td></tr>").arg(identity.anchor, identity.title);
    }
    html += "</table>";
    html += kSeparator;

    for (const std::string& song : songs) {
        const RowBuilder builder(song, *editor, *engine_);
        std::vector<EventRow> rows;
        // Events are added before markers and null entries are skipped; the stable sort in
        // SongSection then keeps events ahead of markers at equal ticks.
        for (const Interface::EventsBySong* source : {&events, &markers}) {
            const auto found = source->find(song);
            if (found == source->end())
                continue;
            for (const auto& event : found->second) {
                if (event)
                    rows.push_back(builder.Build(*event));
            }
        }
        html += SongSection(IdentityOf(song, names), std::move(rows), engine_->GetAttacca(song));
    }
    html += kSeparator;
    // The network paths come from the same editor as the OSC rows, so the names in the Osc rows
    // match this table.
    html += NetworkSection(editor->GetNetworks(), oscPortText_);
    html += "</body></html>";
    return html;
}

QHash<QString, QString> ExportManager::BuildSvgMap() const
{
    QHash<QString, QString> map;
    // The printed symbols are kept apart from the program's screen icons of the same names.
    const QString logo =
        displayName_ == "Vell|Stroud" ? ":/images/export/vs_icon.svg" : ":/images/export/tw_icon.svg";
    // Only resources that exist get entries; a missing logo or notehead keeps its plain image,
    // because ReplaceImagesWithSvgObjects skips keys it cannot map.
    if (QFile::exists(logo))
        map.insert("brix-logo", logo);
    // Noteheads 1 to 32 match the notehead-N keys RowBuilder prints for clicks; a click value
    // outside that range has no mapping.
    for (int n = 1; n <= 32; ++n) {
        const QString path = QString(":/images/export/notehead-%1.svg").arg(n);
        if (QFile::exists(path))
            map.insert(QString("notehead-%1").arg(n), path);
    }
    const std::pair<const char*, const char*> icons[] = {
        {"icon-click", ":/images/export/click_event.svg"},
        {"icon-cut", ":/images/export/cut_event_black.svg"},
        {"icon-tempo", ":/images/export/tempo_event.svg"},
        {"icon-transpose", ":/images/export/transpose_event.svg"},
        {"icon-repeat", ":/images/export/repeat_event.svg"},
        {"icon-vamp", ":/images/export/vamp_event.svg"},
        {"icon-marker", ":/images/export/marker_black.svg"},
        {"icon-fermata", ":/images/export/fermata_event.svg"},
        {"icon-osc", ":/images/export/lan_black.svg"},
        {"icon-caesura", ":/images/export/caesura_black.svg"},
        {"icon-check", ":/images/export/check.svg"},
        {"icon-skip", ":/images/export/x.svg"},
        {"icon-continue", ":/images/export/down.svg"},
    };
    // Unlike the logo and the noteheads, these icon entries are added without checking that the
    // resource exists.
    for (const auto& [key, path] : icons)
        map.insert(key, path);
    return map;
}

void ExportManager::ExportChangelog()
{
    // BuildHtml runs before the file is opened, so a missing editor throws without touching the
    // target.
    const QString html = BuildHtml();
    QTextDocument document;
    document.setHtml(html);
    const QHash<QString, QString> svgMap = BuildSvgMap();
    // The handler is parented to the document's layout, which belongs to the stack document, so it
    // is freed together with the document.
    auto* handler = new SvgInlineObject(svgMap, document.documentLayout());
    document.documentLayout()->registerHandler(SvgInlineObject::kObjectType, handler);
    // Must follow setHtml and the handler's registration, since it rewrites the parsed image
    // fragments into objects of that type.
    ReplaceImagesWithSvgObjects(document, svgMap);

    QSaveFile file(OutputPath());
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("Cannot write " + OutputPath().toStdString() + ": " + file.errorString().toStdString());
    {
        // The writer has its own scope, so it is destroyed before the commit below.
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // The device resolution does not change the layout, because the page size below is taken
        // in inches and converted at the layout DPI.
        writer.setResolution(1000);
        writer.setPageMargins(QMarginsF(0.75, 0.75, 0.75, 0.75), QPageLayout::Inch);
        // The text area inside the margins, in the units the document lays out in (pixels of the
        // screen's logical resolution), so that the printed page keeps the text's proportions and
        // its fonts print at their point sizes.
        const double layoutDpi = LayoutDpi();
        const QSizeF area = writer.pageLayout().paintRect(QPageLayout::Inch).size();
        // For example, A4 is about 8.27 in wide, which leaves 6.77 in inside the 0.75 in margins;
        // at 96 DPI the document lays out about 650 pixels wide.
        document.setPageSize(QSizeF(area.width() * layoutDpi, area.height() * layoutDpi));
        document.print(&writer);
    }
    // Only the commit replaces the target; when it fails, any existing file stays as it was.
    if (!file.commit())
        throw std::runtime_error("Cannot write " + OutputPath().toStdString() + ": " + file.errorString().toStdString());
}

}  // namespace brix::qt

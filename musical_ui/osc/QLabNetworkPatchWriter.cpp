/*
 * Builds the network patch definition as one JSON document and writes it to a stream. Helpers turn
 * Parameter values into JSON objects and nest them into conditions. Each condition pairs a
 * predicate on earlier choices with a message template whose {key} placeholders name parameters.
 * Write joins the root parameters with one condition tree per message kind, reading the engine
 * only for the default song number.
 */
#include "QLabNetworkPatchWriter.h"

#include <brix_player_core/Interface.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

namespace brix {

namespace {

// Label shown to the user, text put into the message.
using Choices = std::vector<std::pair<const char*, const char*>>;

// One field of the message as the patch shows it; the defaults give a visible, non-fading
// parameter without choices.
struct Parameter {
    const char* key;
    const char* type;
    const char* displayName;
    QString defaultValue;
    bool hidden = false;
    Choices values = {};
    bool fadeable = false;
};

QJsonObject ToJson(const Parameter& parameter)
{
    QJsonObject object{
        {"key", parameter.key},
        {"type", parameter.type},
        {"hidden", parameter.hidden},
        {"defaultValue", parameter.defaultValue},
        {"fadeable", parameter.fadeable},
    };
    // An empty displayName, as the hidden prefix has, leaves the key out.
    if (*parameter.displayName != '\0')
        object.insert("displayName", parameter.displayName);
    // Only string parameters get a width.
    if (QLatin1String(parameter.type) == QLatin1String("string"))
        object.insert("width", 125);
    if (!parameter.values.empty()) {
        QJsonArray values;
        for (const auto& [label, value] : parameter.values)
            values.append(QJsonObject{{label, value}});
        object.insert("values", values);
    }
    return object;
}

QJsonObject Condition(const char* predicate, const char* messageTemplate, std::initializer_list<Parameter> parameters,
                      const QJsonArray& conditions = {})
{
    QJsonObject object{{"predicate", predicate}, {"template", messageTemplate}};
    // Empty parameter and condition lists are left out rather than written as empty arrays.
    if (parameters.size() > 0) {
        QJsonArray array;
        for (const Parameter& parameter : parameters)
            array.append(ToJson(parameter));
        object.insert("parameters", array);
    }
    if (!conditions.isEmpty())
        object.insert("conditions", conditions);
    return object;
}

Parameter DecibelValue(bool fadeable = false)
{
    // Every volume action shares the dbvalue key; only the plain volume action marks it fadeable.
    return {"dbvalue", "scalar", "Target Volume (dB)", "-6.0", false, {}, fadeable};
}

// The type differs by use: fade out takes the time as a string, fade to as a scalar.
Parameter FadeSeconds(const char* type, const char* defaultValue)
{
    return {"timevalue", type, "Fade Time (sec)", defaultValue};
}

QJsonObject SongCondition(const QString& firstSongNumber)
{
    // Nested conditions refine the song message by its action. For example, play with song number
    // 12 fills {prefix}/song/{songnumber}/{action} to /brix/song/12/play, and fade to with -6.0
    // and 1.0 gives /brix/fadeto -6.0 1.0.
    const QJsonArray actions{
        Condition("action == 'play'", "{prefix}/song/{songnumber}/{action}",
                  {{"songnumber", "string", "Song Number", firstSongNumber}}),
        Condition("action == 'fadeout'", "{prefix}/{action} {timevalue}", {FadeSeconds("string", "3.0")}),
        Condition("action == 'fadeto'", "{prefix}/{action} {dbvalue} {timevalue}",
                  {DecibelValue(), FadeSeconds("scalar", "1.0")}),
        Condition("action == 'volume'", "{prefix}/volume {dbvalue}", {DecibelValue(true)}),
    };
    return Condition("message == 'song'", "{prefix}/{action}",
                     {{"action",
                       "menu",
                       "Action",
                       "play",
                       false,
                       {{"Play", "play"}, {"Fade Out", "fadeout"}, {"Fade To", "fadeto"}, {"Volume", "volume"}}}},
                     actions);
}

QJsonObject EventCondition()
{
    // The action is hidden and has one choice, so every event message is {prefix}/event/<id>/go.
    return Condition("message == 'event'", "{prefix}/{message}/{eventid}/{eventaction}",
                     {{"eventid", "string", "Target Event ID", ""},
                      {"eventaction", "menu", "Action", "go", true, {{"Go", "go"}}}});
}

QJsonObject SfxCondition()
{
    // Only fade to needs a nested condition, for its level and time; play and stop use the outer
    // template.
    const QJsonArray fadeTo{
        Condition("sfxaction == 'fadeto'", "{prefix}/{message}/{sfxid}/fadeto {dbvalue} {timevalue}",
                  {DecibelValue(), FadeSeconds("scalar", "1.0")}),
    };
    return Condition(
        "message == 'sfx'", "{prefix}/{message}/{sfxid}/{sfxaction}",
        {{"sfxid", "string", "Target Sfx ID", ""},
         {"sfxaction",
          "menu",
          "Action",
          "play",
          false,
          {{"Play/Fade In", "play"}, {"Stop/Fade Out", "stop"}, {"Fade To", "fadeto"}}}},
        fadeTo);
}

QJsonObject GeneralCondition()
{
    // Advance and stop have no nested condition and send the outer template, e.g. /brix/advance;
    // custom puts the typed command right after the prefix.
    const QJsonArray actions{
        Condition("action == 'pause'", "{prefix}/{action}", {}),
        Condition("action == 'customcmd'", "{prefix}/{custommsg}", {{"custommsg", "string", "Custom Command", ""}}),
    };
    return Condition("message == 'general'", "{prefix}/{action}",
                     {{"action",
                       "menu",
                       "Action",
                       "advance",
                       false,
                       {{"Advance", "advance"}, {"Pause", "pause"}, {"Stop", "stop"}, {"Custom", "customcmd"}}}},
                     actions);
}

}  // namespace

QLabNetworkPatchWriter::QLabNetworkPatchWriter(std::shared_ptr<Interface> engine, std::uint32_t listenPort)
    : engine_(std::move(engine)), listenPort_(listenPort)
{
}

std::string QLabNetworkPatchWriter::FileName()
{
    return std::string("qlab_network_patch_definition") + ".qlabnetwork";
}

void QLabNetworkPatchWriter::Write(std::ostream& out) const
{
    // Checked before anything is built, so nothing reaches the stream.
    if (!engine_)
        throw std::runtime_error("QLab File Writer has no data to write.");
    const Interface::SongNames songs = engine_->GetSongNamesBySongNumber();
    // The first entry in the container's order supplies the song number default; a show without
    // songs leaves it empty.
    const QString firstSongNumber = songs.empty() ? QString() : QString::fromStdString(songs.begin()->first);

    const QJsonArray parameters{
        ToJson({"prefix", "string", "", "/brix", true}),
        ToJson({"message",
                "menu",
                "Message",
                "song",
                false,
                {{"Song", "song"}, {"Event", "event"}, {"SFX", "sfx"}, {"General", "general"}}}),
    };
    // QJsonObject writes its keys sorted, whatever the order here. The port is widened to qint64
    // because QJsonValue has no constructor taking a quint32.
    const QJsonObject root{
        {"identifier", QString::fromStdString("com.fernwhistlestudios." + FileName())},
        {"displayName", "BRIX Software"},
        {"api", 1},
        {"messageType", "OSC"},
        {"network",
         QJsonArray{QJsonObject{
             {"transport", "UDP"}, {"defaultPort", static_cast<qint64>(listenPort_)}, {"canEditPort", true}}}},
        {"parameters", parameters},
        {"conditions", QJsonArray{SongCondition(firstSongNumber), EventCondition(), SfxCondition(), GeneralCondition()}},
    };
    out << QJsonDocument(root).toJson(QJsonDocument::Indented).toStdString();
}

}  // namespace brix

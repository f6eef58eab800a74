// The request route of the show server's client against an in-process server: each route's answer,
// the result codes of failed requests, refused and slow servers, malformed answers, and the calls
// without a server.

#include "ShowServer.h"

#include <brix_networking_http/BRIXDownloader.h>
#include <brix_networking_http/NetworkApiInterface.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

using brix::networking::ApiStatus;
using brix::networking::Credentials;
using brix::networking::NetworkApiInterface;
using brix::networking::NetworkError;
using brix::networking::ServerSettings;
using brix::networking::Timeouts;
using nettest::ShowServer;

constexpr auto kJson = "application/json";
// The show's id holds a blank, which the routes carry percent-encoded (the server sees it decoded).
const Credentials kCredentials{"Quay Show", "secret-token"};
// Routes are registered with the plain blank because the server matches the decoded path, so the
// client must encode the id for any of them to be hit.
const std::string kShowRoute = "/api/shows/Quay Show";
// Short timeouts for the refused and slow server tests; the second value is the 0.5 s read timeout
// that the slow-server test measures against.
const Timeouts kShort{std::chrono::milliseconds(1000), std::chrono::milliseconds(500)};

// Builds a client for the address with the test credentials and application id; the first test
// checks that every request carries them as the bearer token and the application header.
NetworkApiInterface Api(const std::string& address, Timeouts timeouts = {}) {
    NetworkApiInterface api(address, timeouts);
    api.SetCredentials(kCredentials);
    api.SetApplicationId("tarnwick2-test");
    return api;
}

// The same credentials as ServerSettings, for UploadChangelog and BRIXDownloader, which take
// settings rather than a client.
ServerSettings Settings(const std::string& address, Timeouts timeouts = {}) {
    ServerSettings settings;
    settings.address = address;
    settings.credentials = kCredentials;
    settings.timeouts = timeouts;
    return settings;
}

// Every call of the request route, each giving its status.
struct Call {
    const char* name;
    // Takes the address and timeouts so that one table serves the error-status, refused, no-server
    // and bad-address tests; each entry builds a fresh client per call.
    std::function<ApiStatus(const std::string& address, Timeouts)> run;
};
// Built once as a function-local static; the bad-address test uses only the first entry, the
// show-file list.
const std::vector<Call>& AllCalls() {
    static const std::vector<Call> calls{
        {"show files", [](const std::string& a, Timeouts t) -> ApiStatus { return Api(a, t).GetAllShowFiles(); }},
        {"logs", [](const std::string& a, Timeouts t) -> ApiStatus { return Api(a, t).GetAvailableLogs(); }},
        {"latest log", [](const std::string& a, Timeouts t) -> ApiStatus { return Api(a, t).GetLatestLog(); }},
        {"log link",
         [](const std::string& a, Timeouts t) -> ApiStatus { return Api(a, t).GetChangelogLinkByVersion(3, 1); }},
        {"log upload",
         [](const std::string& a, Timeouts t) {
             // Uploads version 3.0, the version of the POST route in the first test.
             return brix::networking::UploadChangelog(Settings(a, t), "tarnwick2-test", {3, 0}, "bytes");
         }},
    };
    return calls;
}

// One server answers all five routes; the calls run in order, so the upload is the fifth recorded
// request.
TEST(NetworkApiInterface, EachRouteAnswersItsValueAndCarriesTheCredentials) {
    ShowServer server;
    server.Routes().Get(kShowRoute + "/files", [](const httplib::Request&, httplib::Response& res) {
        // The first file's crc32 is the largest 32-bit value, which must come through as
        // 0xffffffff; one more is refused among the malformed answers.
        res.set_content(R"({"files": [{"kind": "LOG", "name": "quay-3.1.logdata", "major": 3, "minor": 1,
                            "size": 12, "crc32": 4294967295, "id": "f1"},
                           {"kind": "MIDI", "name": "songs/one.mid", "major": 1, "minor": 0,
                            "size": 0, "crc32": 0, "id": "f2"}]})",
                        kJson);
    });
    server.Routes().Get(kShowRoute + "/logs", [](const httplib::Request&, httplib::Response& res) {
        // A negative modified time is kept as given.
        res.set_content(R"({"logs": [{"id": "a", "major": 2, "minor": 0, "modified": 1700000000},
                                     {"id": "b", "major": 1, "minor": 4, "modified": -5}]})",
                        kJson);
    });
    server.Routes().Get(kShowRoute + "/logs/latest", [](const httplib::Request&, httplib::Response& res) {
        // A major of 65535 is accepted, while 70000 in a file entry is refused among the malformed
        // answers.
        res.set_content(R"({"major": 65535, "minor": 2})", kJson);
    });
    server.Routes().Get(kShowRoute + "/logs/3.1/link", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"link": "/store/quay-3.1.logdata"})", kJson);
    });
    // Keeps the uploaded body for comparison and answers 201, which the client must count as
    // success.
    server.Routes().Post(kShowRoute + "/logs/3.0", [&server](const httplib::Request& req, httplib::Response& res) {
        server.KeepBody(req.body);
        res.status = 201;
    });
    server.Start();
    const NetworkApiInterface api = Api(server.Address());

    const auto files = api.GetAllShowFiles();
    ASSERT_EQ(files.code, NetworkApiInterface::API_SUCCESS) << files.displayMessage;
    EXPECT_EQ(files.displayMessage, "");
    ASSERT_TRUE(files.value);
    EXPECT_EQ(*files.value, (brix::networking::ShowFileList{{"LOG", {3, 1}, "quay-3.1.logdata", 12, 0xffffffffu, "f1"},
                                                             {"MIDI", {1, 0}, "songs/one.mid", 0, 0, "f2"}}));

    const auto logs = api.GetAvailableLogs();
    ASSERT_EQ(logs.code, NetworkApiInterface::API_SUCCESS) << logs.displayMessage;
    EXPECT_EQ(*logs.value, (brix::networking::ChangelogFullInfoList{{"a", {2, 0}, 1700000000}, {"b", {1, 4}, -5}}));

    const auto latest = api.GetLatestLog();
    ASSERT_EQ(latest.code, NetworkApiInterface::API_SUCCESS) << latest.displayMessage;
    EXPECT_EQ(*latest.value, cmn::BRIXVersion(65535, 2));

    const auto link = api.GetChangelogLinkByVersion(3, 1);
    ASSERT_EQ(link.code, NetworkApiInterface::API_SUCCESS) << link.displayMessage;
    EXPECT_EQ(*link.value, "/store/quay-3.1.logdata");

    // Ten bytes including a NUL and a 0xff; the length argument keeps the NUL, so the upload is
    // shown to carry binary content unchanged.
    const std::string bytes("log\0bytes\xff", 10);
    const ApiStatus upload = brix::networking::UploadChangelog(Settings(server.Address()), "tarnwick2-test", {3, 0}, bytes);
    EXPECT_EQ(upload.code, NetworkApiInterface::API_SUCCESS) << upload.displayMessage;
    EXPECT_EQ(server.Bodies(), std::vector<std::string>{bytes});

    // Four GETs and the upload, each of which must carry the credentials and the application id.
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 5u);
    for (const auto& request : requests) {
        EXPECT_EQ(request.authorization, "Bearer secret-token") << request.path;
        EXPECT_EQ(request.application, "tarnwick2-test") << request.path;
    }
    EXPECT_EQ(requests[4].method, "POST");
    // The upload goes as raw bytes, not JSON.
    EXPECT_EQ(requests[4].contentType, "application/octet-stream");
}

// An answer with no files key succeeds with no value, unlike a files key of the wrong type, which
// the malformed-answer test refuses.
TEST(NetworkApiInterface, AShowFilesAnswerWithoutAListSucceedsWithoutOne) {
    ShowServer server;
    server.Routes().Get(kShowRoute + "/files", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"note": "nothing to list"})", kJson);
    });
    server.Start();
    const auto files = Api(server.Address()).GetAllShowFiles();
    EXPECT_EQ(files.code, NetworkApiInterface::API_SUCCESS) << files.displayMessage;
    EXPECT_FALSE(files.value);
}

// Each status maps to one code for every call: 401 and 403 both mean unauthorized, and a 302 is
// not followed but counted as a server error. The server's message text must reach displayMessage.
TEST(NetworkApiInterface, EveryRouteMapsTheServersErrorStatusToItsCode) {
    const struct {
        int status;
        int code;
    } cases[] = {
        {400, NetworkApiInterface::API_BAD_REQUEST},   {401, NetworkApiInterface::API_UNAUTHORIZED},
        {403, NetworkApiInterface::API_UNAUTHORIZED},  {404, NetworkApiInterface::API_NOT_FOUND},
        {500, NetworkApiInterface::API_SERVER_ERROR},  {302, NetworkApiInterface::API_SERVER_ERROR},
    };
    for (const auto& c : cases) {
        // A fresh server per status; the catch-all patterns answer every GET and POST path with
        // that status.
        ShowServer server;
        const auto answer = [status = c.status](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            res.set_content(R"({"message": "Token expired"})", kJson);
        };
        server.Routes().Get(".*", answer);
        server.Routes().Post(".*", answer);
        server.Start();
        for (const Call& call : AllCalls()) {
            const ApiStatus status = call.run(server.Address(), {});
            EXPECT_EQ(status.code, c.code) << call.name << ", HTTP " << c.status;
            EXPECT_NE(status.displayMessage.find("Token expired"), std::string::npos) << status.displayMessage;
        }
    }
}

TEST(NetworkApiInterface, ARefusedConnectionFailsEveryRoute) {
    // Nothing accepts a connection at this address; every call must fail with the connection code
    // and name the address in its message.
    const std::string address = nettest::RefusingAddress();
    for (const Call& call : AllCalls()) {
        const ApiStatus status = call.run(address, kShort);
        EXPECT_EQ(status.code, NetworkApiInterface::API_CONNECTION_FAILED) << call.name;
        EXPECT_NE(status.displayMessage.find(address), std::string::npos) << status.displayMessage;
    }
}

TEST(NetworkApiInterface, ASlowServerEndsTheCallWithinTheReadTimeout) {
    ShowServer server;
    // The handler stalls in Hold before answering, so only the client's read timeout can end the
    // call; the timeout counts as a failed connection and leaves no value.
    server.Routes().Get(".*", [&server](const httplib::Request&, httplib::Response& res) {
        server.Hold();
        res.set_content(R"({"major": 1, "minor": 0})", kJson);
    });
    server.Start();
    const auto start = std::chrono::steady_clock::now();
    const auto latest = Api(server.Address(), kShort).GetLatestLog();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(latest.code, NetworkApiInterface::API_CONNECTION_FAILED) << latest.displayMessage;
    EXPECT_FALSE(latest.value);
    // The read timeout is 0.5 s; the rest is slack for a loaded machine.
    EXPECT_LT(elapsed, std::chrono::seconds(5));
}

// Each body is wrong for its route: empty, cut-off, array or null JSON, fields of the wrong type,
// a missing or empty id, a major above 65535, a negative size, a crc32 of 2^32, two entries with
// one name, a fractional major, an empty link, or 5 MiB of blanks.
TEST(NetworkApiInterface, MalformedAnswersAreBadResponsesWithoutAValue) {
    const struct {
        const char* route;
        std::string body;
    } cases[] = {
        {"/files", ""},
        {"/files", "{"},
        {"/files", "[]"},
        {"/files", R"({"files": 3})"},
        {"/files", R"({"files": [1]})"},
        {"/files", R"({"files": [{"kind": "MIDI", "name": "a.mid", "major": 1, "minor": 0, "size": 1, "crc32": 1}]})"},
        {"/files", R"({"files": [{"kind": "MIDI", "name": "a.mid", "major": 1, "minor": 0, "size": 1, "crc32": 1, "id": ""}]})"},
        {"/files", R"({"files": [{"kind": "MIDI", "name": "a.mid", "major": 70000, "minor": 0, "size": 1, "crc32": 1, "id": "x"}]})"},
        {"/files", R"({"files": [{"kind": "MIDI", "name": "a.mid", "major": 1, "minor": 0, "size": -1, "crc32": 1, "id": "x"}]})"},
        {"/files", R"({"files": [{"kind": "MIDI", "name": "a.mid", "major": 1, "minor": 0, "size": 1, "crc32": 4294967296, "id": "x"}]})"},
        {"/files", R"({"files": [{"kind": 5, "name": "a.mid", "major": 1, "minor": 0, "size": 1, "crc32": 1, "id": "x"}]})"},
        {"/files", R"({"files": [{"kind": "M", "name": "a.mid", "major": 1, "minor": 0, "size": 1, "crc32": 1, "id": "x"},
                                 {"kind": "M", "name": "a.mid", "major": 1, "minor": 0, "size": 1, "crc32": 1, "id": "y"}]})"},
        {"/logs", R"({"logs": {}})"},
        {"/logs", R"({"logs": [{"id": "a", "major": 1, "minor": 0, "modified": "yesterday"}]})"},
        {"/logs", R"({"logs": [{"major": 1, "minor": 0, "modified": 1}]})"},
        {"/logs/latest", R"({"major": 1})"},
        {"/logs/latest", R"({"major": 1.5, "minor": 0})"},
        {"/logs/latest", "null"},
        {"/logs/3.1/link", R"({"link": ""})"},
        {"/logs/3.1/link", R"({"link": 5})"},
        {"/logs", std::string(5 * 1024 * 1024, ' ')},
    };
    for (const auto& c : cases) {
        ShowServer server;
        // Captures the case by reference; the array outlives every server of the loop.
        server.Routes().Get(kShowRoute + c.route, [&c](const httplib::Request&, httplib::Response& res) {
            res.set_content(c.body, kJson);
        });
        server.Start();
        const NetworkApiInterface api = Api(server.Address());
        const std::string route = c.route;
        ApiStatus status;
        bool hasValue = false;
        // Calls the method of the case's route and copies the status part of its result.
        if (route == "/files") {
            const auto result = api.GetAllShowFiles();
            status = result;
            hasValue = result.value.has_value();
        } else if (route == "/logs") {
            const auto result = api.GetAvailableLogs();
            status = result;
            hasValue = result.value.has_value();
        } else if (route == "/logs/latest") {
            const auto result = api.GetLatestLog();
            status = result;
            hasValue = result.value.has_value();
        } else {
            const auto result = api.GetChangelogLinkByVersion(3, 1);
            status = result;
            hasValue = result.value.has_value();
        }
        // Only the first 200 characters go into the message, so the 5 MiB case stays readable.
        EXPECT_EQ(status.code, NetworkApiInterface::API_BAD_RESPONSE) << c.route << " " << c.body.substr(0, 200);
        EXPECT_FALSE(hasValue) << c.route << " " << c.body.substr(0, 200);
    }
}

// Each name either leaves the folder or is ill-formed: a parent step, an absolute path, an empty
// segment, a backslash, a leading dot, a trailing parent step or slash, an empty name, or a
// newline. Each one must refuse the whole list with a message naming the cause.
TEST(NetworkApiInterface, UnsafeFileNamesInTheListAreRefused) {
    // Each name as a JSON string's content.
    for (const char* name : {"../show.json", "/etc/passwd", "a//b.mid", R"(a\\b.mid)", ".hidden", "songs/..",
                             "songs/", "", R"(a\nb)"}) {
        ShowServer server;
        // The name is put in unescaped, so its JSON escapes are decoded by the client.
        const std::string body = std::string(R"({"files": [{"kind": "MIDI", "name": ")") + name +
                                 R"(", "major": 1, "minor": 0, "size": 1, "crc32": 1, "id": "x"}]})";
        server.Routes().Get(kShowRoute + "/files", [&body](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, kJson);
        });
        server.Start();
        const auto files = Api(server.Address()).GetAllShowFiles();
        EXPECT_EQ(files.code, NetworkApiInterface::API_BAD_RESPONSE) << body;
        EXPECT_NE(files.displayMessage.find("unsafe file name"), std::string::npos) << files.displayMessage;
    }
}

// An empty address means no server: each call returns at once with API_NO_SERVER and a fixed
// message, and the downloader reports the same by throwing NetworkError.
TEST(NetworkApiInterface, WithoutAServerEveryCallFailsAtOnce) {
    for (const Call& call : AllCalls()) {
        const ApiStatus status = call.run("", {});
        EXPECT_EQ(status.code, NetworkApiInterface::API_NO_SERVER) << call.name;
        EXPECT_EQ(status.displayMessage, "No show server configured.") << call.name;
    }
    nettest::TempFolder folder;
    try {
        brix::networking::BRIXDownloader(ServerSettings{}, "app").Download("/store/a.logdata", folder.Path());
        ADD_FAILURE() << "no exception";
    } catch (const NetworkError& error) {
        EXPECT_EQ(error.code(), NetworkApiInterface::API_NO_SERVER);
        EXPECT_STREQ(error.what(), "No show server configured.");
    }
}

TEST(NetworkApiInterface, AnAddressThatIsNoBaseAddressSendsNothing) {
    // None of these is a bare http base: one has no scheme, one another scheme, a path, user info,
    // no host, an empty port, or a port above 65535. Each must be refused as bad settings before
    // anything is sent.
    for (const char* address : {"127.0.0.1:80", "ftp://127.0.0.1", "http://127.0.0.1/api", "http://user@127.0.0.1",
                                "http://", "http://127.0.0.1:", "http://127.0.0.1:123456"}) {
        const ApiStatus status = AllCalls().front().run(address, {});
        EXPECT_EQ(status.code, NetworkApiInterface::API_BAD_SETTINGS) << address;
    }
}

// A 200000-byte body must land unchanged in a file named after the link's last path segment.
TEST(BRIXDownloader, ALogLinkLandsByteForByteUnderItsLastSegment) {
    const std::string bytes = nettest::RandomBytes(200000, 7);
    ShowServer server;
    server.Routes().Get("/store/quay-3.1.logdata", [&bytes](const httplib::Request&, httplib::Response& res) {
        res.set_content(bytes, "application/octet-stream");
    });
    server.Start();
    nettest::TempFolder folder;
    const brix::networking::BRIXDownloader downloader(Settings(server.Address()), "tarnwick2-test");

    // Both a server-relative link and a full link on the same server are accepted; the second
    // download overwrites the first, so one file is in the folder each time.
    for (const std::string& link : {std::string("/store/quay-3.1.logdata"),
                                   server.Address() + "/store/quay-3.1.logdata"}) {
        const std::string path = downloader.Download(link, folder.Path());
        EXPECT_EQ(path, (folder.Path() / "quay-3.1.logdata").string());
        EXPECT_EQ(folder.Read("quay-3.1.logdata"), bytes);
        EXPECT_EQ(folder.Files(), std::vector<std::string>{"quay-3.1.logdata"});
    }
}

// Links to another host, a scheme-relative link, a relative path, a link with no last segment or a
// parent step as its last segment, a name with a blank, and the server address with a character
// appended are refused as bad responses before any request, and nothing is written.
TEST(BRIXDownloader, ALinkThatLeavesTheServerOrNamesNoFileIsRefusedWithoutARequest) {
    ShowServer server;
    server.Start();
    nettest::TempFolder folder;
    const brix::networking::BRIXDownloader downloader(Settings(server.Address()), "tarnwick2-test");
    for (const std::string& link : {std::string("http://elsewhere.example/quay-3.1.logdata"), std::string("//elsewhere/x.logdata"),
                                   std::string("store/x.logdata"), std::string("/store/"), std::string("/store/.."),
                                   std::string("/store/a b.logdata"), server.Address() + "x/a.logdata"}) {
        try {
            downloader.Download(link, folder.Path());
            ADD_FAILURE() << link << ": no exception";
        } catch (const NetworkError& error) {
            EXPECT_EQ(error.code(), NetworkApiInterface::API_BAD_RESPONSE) << link;
        }
    }
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(folder.Files().empty());
}

TEST(BRIXDownloader, AFailedLinkDownloadKeepsTheEarlierFile) {
    ShowServer server;
    server.Routes().Get("/store/missing.logdata", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    server.Routes().Get("/store/short.logdata", [](const httplib::Request&, httplib::Response& res) {
        // Announces 100000 bytes, sends 1000, then breaks the connection.
        res.set_content_provider(100000, "application/octet-stream",
                                 [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     // Returning false after the first 1000-byte block ends the
                                     // stream far short of the announced 100000 bytes, so the
                                     // client sees a broken connection.
                                     if (offset > 0) return false;
                                     const std::string block(1000, 'x');
                                     return sink.write(block.data(), block.size());
                                 });
    });
    server.Start();
    nettest::TempFolder folder;
    // The earlier files under both names must survive: the 404 and the cut-off transfer each throw
    // their code and neither replaces nor removes the file.
    folder.Write("missing.logdata", "earlier");
    folder.Write("short.logdata", "earlier");
    const brix::networking::BRIXDownloader downloader(Settings(server.Address()), "tarnwick2-test");
    const struct {
        const char* link;
        int code;
    } cases[] = {{"/store/missing.logdata", NetworkApiInterface::API_NOT_FOUND},
                 {"/store/short.logdata", NetworkApiInterface::API_CONNECTION_FAILED}};
    for (const auto& c : cases) {
        try {
            downloader.Download(c.link, folder.Path());
            ADD_FAILURE() << c.link << ": no exception";
        } catch (const NetworkError& error) {
            EXPECT_EQ(error.code(), c.code) << c.link << ": " << error.what();
        }
    }
    // No partial or extra file remains.
    EXPECT_EQ(folder.Files(), (std::vector<std::string>{"missing.logdata", "short.logdata"}));
    EXPECT_EQ(folder.Read("missing.logdata"), "earlier");
    EXPECT_EQ(folder.Read("short.logdata"), "earlier");
}

}  // namespace

// The browser frame's web server.
#include "tools/frame/frame_server.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <optional>
#include <random>
#include <string_view>

#include <httplib.h>

#include "host_operations/errors.h"
#include "tools/frame/event_hub.h"
#include "tools/frame/frame_session.h"
#include "tools/frame/job_thread.h"
#include "tools/frame/page_assets.h"

namespace frame {
namespace {

// Serves the browser frame over HTTP: the page with its assets, a JSON API on one session, and a
// stream of events. Each request first passes check(), which looks at Host, Origin and token.
// Handlers pass session work to the host thread, through answer() when the reply carries the
// result, or through start_transfer() when progress and end go out as events. transfer_running
// admits one method run, write or transfer at a time; stop_requested is what runs and transfers
// poll. The constructor registers the routes and binds the port, then run() serves until stop().
constexpr const char* token_cookie = "qrv410_frame_token";

std::string new_token() {
    std::random_device random;
    std::string token;
    static constexpr char digits[] = "0123456789abcdef";
    // A draw is reduced to one of 16 digits, as 250 % 16 = 10 gives 'a'. The 32 digits need no
    // escaping in a URL or a cookie, where the token goes as it is.
    for (int i = 0; i < 32; ++i) token += digits[random() % 16];
    return token;
}

// Compares without stopping at the first difference, so that timing tells nothing of the token.
bool same_token(std::string_view given, std::string_view token) {
    // The early return tells no more than the length, which is the same 32 in every run; it also
    // keeps given[i] in range below. An absent token arrives as an empty string and ends here.
    if (given.size() != token.size()) return false;
    unsigned char difference = 0;
    // Differing bits of each pair of characters gather in one byte, which stays 0 only if all
    // pairs are equal.
    for (std::size_t i = 0; i < token.size(); ++i) difference |= static_cast<unsigned char>(given[i] ^ token[i]);
    return difference == 0;
}

// Walks the "a=1; b=2" list of the Cookie header and returns the value of the first pair with this
// name, or an empty string when there is none.
std::string cookie_value(const httplib::Request& request, std::string_view name) {
    const std::string cookies = request.get_header_value("Cookie");
    // A view into the local string above, which must therefore outlive the loop; the result is
    // copied out.
    std::string_view rest = cookies;
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        std::string_view pair = rest.substr(0, end);
        while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
        // The length test comes first so that pair[name.size()] exists. The '=' at that place
        // keeps a longer name that merely starts with this one from matching.
        if (pair.size() > name.size() && pair.substr(0, name.size()) == name && pair[name.size()] == '=') return std::string(pair.substr(name.size() + 1));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return {};
}

// Looks at the shape only: something in brackets, as IPv6 addresses stand in a Host header, or
// nothing but digits and dots. It does not check that the address is well formed.
bool is_ip_literal(std::string_view host) {
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') return true;
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.'; });
}

// A Host header that names this server: localhost or an address literal, with the server's port.
// A name that resolves to this machine only through someone's DNS (rebinding) is refused.
bool names_this_server(std::string_view host, int port) {
    // Appended rather than ":" + ..., which GCC 12 at -O3 takes for an overlapping copy.
    std::string suffix = ":";
    suffix += std::to_string(port);
    // With port 8080, "localhost:8080" ends in ":8080" and leaves "localhost" to be tested. The <=
    // refuses a header that is just ":8080", and it keeps the subtraction from wrapping around.
    if (host.size() <= suffix.size() || host.substr(host.size() - suffix.size()) != suffix) return false;
    host.remove_suffix(suffix.size());
    return host == "localhost" || is_ip_literal(host);
}

void answer_json(httplib::Response& response, int status, const json& body) {
    response.status = status;
    response.set_content(host_operations::json_text(body), "application/json; charset=utf-8");
}

// The body of a POST as a JSON object, or a bad_request saying why not.
json body_object(const std::string& text) {
    json body;
    try {
        body = json::parse(text);
    } catch (const json::parse_error& failure) {
        throw bad_request(std::string("the body is no JSON: ") + failure.what());
    }
    if (!body.is_object()) throw bad_request("the body is no JSON object");
    return body;
}

// A missing field takes `otherwise` if the caller gave one and is a bad_request if not. A field
// that is there with another type is refused even when a default exists.
std::string text_field(const json& body, const char* name, std::optional<std::string> otherwise = std::nullopt) {
    // body is const, and operator[] on a const JSON object must not be asked for a key it lacks,
    // so contains() has to come first.
    if (!body.contains(name)) {
        if (otherwise) return *otherwise;
        throw bad_request(std::string("the body lacks \"") + name + "\"");
    }
    if (!body[name].is_string()) throw bad_request(std::string("\"") + name + "\" is no text");
    return body[name].get<std::string>();
}

}  // namespace

bool is_loopback(const std::string& listen) { return listen == "localhost" || listen == "::1" || listen.rfind("127.", 0) == 0; }

struct frame_server::state {
    httplib::Server server;
    server_options options;
    std::string token = new_token();
    // Stays 0 until the constructor has bound the socket; check() compares the Host header with
    // the bound port, which differs from options.port when that is 0.
    int port = 0;
    // The session calls of the handlers go through this thread, which is why the session itself
    // has no lock here.
    job_thread host;
    frame_session session;
    event_hub events;
    // Claimed by refuse_when_busy() and released by whoever claimed it, on an HTTP thread for a
    // run or a write and on the host thread for a transfer.
    std::atomic<bool> transfer_running{false};
    // Set on HTTP threads and read by the operation on the host thread, hence atomic.
    std::atomic<bool> stop_requested{false};
    std::mutex live_mutex;
    // Guarded by live_mutex. It starts at the clock's epoch, so the first poll is let through.
    std::chrono::steady_clock::time_point next_live{};

    state(host_operations::common_options common, host_operations::device_choice device, server_options settings)
        : options(std::move(settings)), session(std::move(common), std::move(device)) {}

    // Runs `work` on the host thread and answers its JSON, or the status of what it threw.
    template <class Work>
    void answer(httplib::Response& response, Work work) {
        try {
            // The work's JSON is needed before the status can be written, so the HTTP thread waits
            // here; an exception from the work must surface in this try block to get its status.
            answer_json(response, 200, host.run(work));
        } catch (const bad_request& failure) {
            answer_json(response, 400, json{{"error", failure.what()}});
        } catch (const host_operations::usage_error& refused) {
            // 422 with "refused" instead of "error" lets a page tell a value the host turned down
            // from a malformed request.
            answer_json(response, 422, json{{"refused", refused.what()}});
        } catch (const std::exception& failure) {
            // Has to stay last: as the general handler it would otherwise take exceptions that
            // have a status of their own.
            answer_json(response, 500, json{{"error", failure.what()}});
        }
    }

    // Runs before routing, so it covers the assets and the event stream as well as the API.
    // Handled ends the request with the answer written here; Unhandled lets the matching route go
    // on.
    httplib::Server::HandlerResponse check(const httplib::Request& request, httplib::Response& response) const {
        if (!names_this_server(request.get_header_value("Host"), port)) {
            answer_json(response, 403, json{{"error", "the Host header does not name this server"}});
            return httplib::Server::HandlerResponse::Handled;
        }
        // Host has already been found to name this server, so an Origin equal to it is the
        // server's own page. A request without an Origin header passes on to the token check.
        if (request.has_header("Origin") && request.get_header_value("Origin") != "http://" + request.get_header_value("Host")) {
            answer_json(response, 403, json{{"error", "requests from other sites are refused"}});
            return httplib::Server::HandlerResponse::Handled;
        }
        // The query parameter serves the first visit through the printed address. The page's
        // answer then sets the cookie, and later requests for assets and the API carry that
        // instead.
        const bool token_given = same_token(request.get_param_value("token"), token) || same_token(cookie_value(request, token_cookie), token);
        if (!token_given) {
            answer_json(response, 403, json{{"error", "this server answers only with its run's token: open the address it printed"}});
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    }

    void routes() {
        server.set_payload_max_length(options.body_limit);
        server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) { return check(request, response); });
        server.Get("/", [this](const httplib::Request&, httplib::Response& response) {
            response.set_header("Set-Cookie", std::string(token_cookie) + "=" + token + "; Path=/; HttpOnly; SameSite=Strict");
            serve_asset(response, "index.html");
        });
        // The pattern takes lower-case letters and underscores plus one .css or .js ending, so a
        // name with a slash or a second dot does not match. matches[1] is the name with its
        // ending, the key that find_page_asset() gets.
        server.Get(R"(/page/([a-z_]+\.(?:css|js)))", [](const httplib::Request& request, httplib::Response& response) {
            serve_asset(response, request.matches[1].str());
        });
        server.Get("/api/settings", [this](const httplib::Request&, httplib::Response& response) {
            answer(response, [this] {
                json settings = session.settings();
                settings["last_event"] = events.last_id();  // a new page follows the events after it
                return settings;
            });
        });
        server.Get("/api/menu", [this](const httplib::Request& request, httplib::Response& response) {
            const std::string name = request.get_param_value("name"), lang = lang_of(request), online = request.get_param_value("online");
            answer(response, [this, name, lang, online] {
                // Without the parameter the mode stays empty, and session.menu() gets no mode
                // rather than 0.
                std::optional<int> mode;
                if (!online.empty()) {
                    // Exactly one character from '0' to '2' is taken, so "1" gives 1 while "01"
                    // and "3" answer 400.
                    if (online.size() != 1 || online[0] < '0' || online[0] > '2') throw bad_request("the online mode is 0, 1 or 2");
                    mode = online[0] - '0';
                }
                return session.menu(name, lang, mode);
            });
        });
        server.Get("/api/item", [this](const httplib::Request& request, httplib::Response& response) {
            const std::string name = request.get_param_value("name"), kind = request.get_param_value("kind"), lang = lang_of(request);
            answer(response, [this, name, kind, lang] { return session.item(name, kind, lang); });
        });
        server.Post("/api/edit", [this](const httplib::Request& request, httplib::Response& response) {
            answer(response, [this, body = request.body] {
                const json fields = body_object(body);
                const std::string name = text_field(fields, "name");
                json outcome = session.edit(name, text_field(fields, "value"), text_field(fields, "lang", "en"));
                // Published after the edit has returned: an edit that throws tells the other pages
                // nothing.
                events.publish("edited", json{{"name", name}, {"changed", outcome["changed"]}});
                return outcome;
            });
        });
        server.Post("/api/run", [this](const httplib::Request& request, httplib::Response& response) {
            // The flag is claimed before the work is handed over, so a second request gets its 409
            // at once instead of queueing behind this one.
            if (refuse_when_busy(response)) return;
            answer(response, [this, body = request.body] {
                const json fields = body_object(body);
                const std::string name = text_field(fields, "name");
                host_operations::operation_control control;
                control.stop_requested = [this] { return stop_requested.load(); };
                // Cleared before the method starts; a stop left over from an earlier operation
                // would otherwise end this one at its first poll.
                stop_requested = false;
                json record = session.run_method(name, text_field(fields, "lang", "en"), control);
                events.publish("done", json{{"operation", "run"}, {"method", name}, {"failure", record["failure"]}});
                return record;
            });
            // answer() turns the work's exceptions into a status and returns normally, so the flag
            // is released after a failed run too.
            transfer_running = false;
        });
        server.Post("/api/transfer", [this](const httplib::Request& request, httplib::Response& response) { start_transfer(request, response); });
        server.Post("/api/stop", [this](const httplib::Request&, httplib::Response& response) {
            // Sets the flag straight from the HTTP thread: work handed to the host thread would
            // have to wait for the very operation it should stop.
            stop_requested = true;
            answer_json(response, 200, json{{"stopping", transfer_running.load()}});
        });
        server.Post("/api/read", [this](const httplib::Request& request, httplib::Response& response) {
            answer(response, [this, body = request.body] {
                const json fields = body_object(body);
                // The three tests depend on their order: the key must exist before the const
                // object is indexed, and be an array before its emptiness means anything.
                if (!fields.contains("names") || !fields["names"].is_array() || fields["names"].empty())
                    throw bad_request("\"names\" is no list of variable names");
                std::vector<std::string> names;
                for (const json& name : fields["names"]) {
                    if (!name.is_string()) throw bad_request("\"names\" holds something other than a name");
                    names.push_back(name.get<std::string>());
                }
                return session.read(names, text_field(fields, "lang", "en"));
            });
        });
        server.Post("/api/write", [this](const httplib::Request& request, httplib::Response& response) {
            if (refuse_when_busy(response)) return;
            answer(response, [this, body = request.body] {
                const json fields = body_object(body);
                return session.write(text_field(fields, "name"), text_field(fields, "value"), text_field(fields, "lang", "en"));
            });
            // Released here on success and on failure alike, as for a method run.
            transfer_running = false;
        });
        server.Get("/api/live", [this](const httplib::Request& request, httplib::Response& response) { poll_live(request, response); });
        server.Get("/api/events", [this](const httplib::Request& request, httplib::Response& response) { stream_events(request, response); });
    }

    // One online operation at a time: a second one is refused (409) while one runs.
    bool refuse_when_busy(httplib::Response& response) {
        bool expected = false;
        // Test and claim are one atomic step, so of two requests arriving together one gets the
        // flag and the other the 409. On false the caller owns the flag and must release it; on
        // true the answer is already written.
        if (transfer_running.compare_exchange_strong(expected, true)) return false;
        answer_json(response, 409, json{{"error", "an operation with the device is in progress; wait for it or stop it"}});
        return true;
    }

    // Starts an upload or a download on the host thread and answers at once (202); its progress
    // and its end come as events.
    void start_transfer(const httplib::Request& request, httplib::Response& response) {
        json fields;
        try {
            // The body is checked before the flag is claimed, so these 400 answers have nothing to
            // release.
            fields = body_object(request.body);
            const std::string kind = text_field(fields, "kind");
            if (kind != "upload" && kind != "download") throw bad_request("no transfer \"" + kind + "\"; upload or download");
            fields["kind"] = kind;
            fields["lang"] = text_field(fields, "lang", "en");
        } catch (const bad_request& failure) {
            answer_json(response, 400, json{{"error", failure.what()}});
            return;
        }
        if (refuse_when_busy(response)) return;
        stop_requested = false;
        const std::string kind = fields["kind"], lang = fields["lang"];
        // kind and lang are captured by value because the request is gone once the 202 is sent,
        // while the job goes on.
        host.start([this, kind, lang] {
            host_operations::operation_control control;
            control.stop_requested = [this] { return stop_requested.load(); };
            control.progress = [this, kind](const host_operations::progress_step& step) {
                events.publish("progress", json{{"operation", kind}, {"phase", step.phase}, {"step", step.step}, {"total", step.total}, {"doing", step.doing},
                                                {"attempt", step.attempt}, {"resent_because", step.resent_because}});
            };
            json end{{"operation", kind}};
            try {
                end["report"] = session.transfer(kind, lang, control);
            } catch (const std::exception& failure) {
                // A transfer that throws still ends in a "done" event, its report holding the
                // failure, because the HTTP answer has long been given and cannot carry it.
                end["report"] = json{{"failure", failure.what()}, {"completed", false}};
            }
            // Released before "done" is published: a page that starts the next operation on seeing
            // the event must not meet a 409 from this one.
            transfer_running = false;
            events.publish("done", end);
        });
        answer_json(response, 202, json{{"started", kind}});
    }

    // The live values, no sooner than the link carries them: a poll that comes before the last one
    // allows is told when to come again (429).
    void poll_live(const httplib::Request& request, httplib::Response& response) {
        const auto now = std::chrono::steady_clock::now();
        {
            // The lock ends with this block. The work below takes the same mutex on the host
            // thread while this thread waits for it, so holding it longer would deadlock.
            std::lock_guard lock(live_mutex);
            if (now < next_live) {
                // The cast drops the fraction, so 1 is added: with 249.6 ms left the page is told
                // 250 and does not come back too early.
                const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next_live - now).count() + 1;
                answer_json(response, 429, json{{"error", "polled faster than the link carries"}, {"retry_after_ms", wait}});
                return;
            }
        }
        const std::string lang = lang_of(request);
        answer(response, [this, lang] {
            json values = session.live(lang);
            // Taken after the read, so that other polls can be refused without waiting for the
            // device.
            std::lock_guard lock(live_mutex);
            // Counted from the end of the read. A next_after_ms of 12.5 gives 12500 microseconds;
            // without the field the next poll is allowed at once.
            next_live = std::chrono::steady_clock::now() +
                        std::chrono::microseconds(static_cast<long long>(values.value("next_after_ms", 0.0) * 1000));
            return values;
        });
    }

    // Server-sent events from the one after ?after=N (or Last-Event-ID) on, until the page goes or
    // the server stops.
    void stream_events(const httplib::Request& request, httplib::Response& response) {
        std::uint64_t after = 0;
        // The header wins because a browser that reconnects repeats the old URL but sends the
        // number of the last event it got. With neither given, the stream starts at the oldest
        // event kept.
        const std::string given = request.has_header("Last-Event-ID") ? request.get_header_value("Last-Event-ID") : request.get_param_value("after");
        try {
            if (!given.empty()) after = std::stoull(given);
        } catch (const std::exception&) {
            answer_json(response, 400, json{{"error", "the event number is no number"}});
            return;
        }
        response.set_header("Cache-Control", "no-store");
        // The library calls this provider again and again; `after` lives in the lambda, which is
        // mutable so that each call continues where the last one ended.
        response.set_chunked_content_provider("text/event-stream", [this, after](std::size_t, httplib::DataSink& sink) mutable {
            if (events.closed()) {
                sink.done();
                return true;
            }
            std::string text;
            // Waits up to a second for an event, so the loop comes round to test closed() and the
            // connection even when nothing happens.
            for (const frame_event& event : events.since(after, std::chrono::seconds(1))) {
                text += event_stream_text(event);
                after = event.id;
            }
            // A line starting with a colon is a comment in an event stream, which the browser
            // ignores. Writing it lets a page that has gone show up as a failed write, which ends
            // the stream.
            if (text.empty()) text = ": waiting\n\n";
            return sink.write(text.data(), text.size());
        });
    }

    // An absent parameter means English; one that is present but empty is passed on as it is.
    static std::string lang_of(const httplib::Request& request) { return request.has_param("lang") ? request.get_param_value("lang") : "en"; }

    static void serve_asset(httplib::Response& response, const std::string& name) {
        const page_asset* asset = find_page_asset(name);
        if (!asset) {
            answer_json(response, 404, json{{"error", "no page " + name}});
            return;
        }
        response.set_header("Cache-Control", "no-store");
        response.set_content(std::string(asset->content), asset->content_type);
    }
};

frame_server::frame_server(host_operations::common_options options, host_operations::device_choice device, server_options server)
    : state_(std::make_unique<state>(std::move(options), std::move(device), std::move(server))) {
    state_->routes();
    const std::string& listen = state_->options.listen;
    // Port 0 lets the system pick a free port and takes its number; a fixed port is either bound
    // or turned into -1, so that one test below covers both failures. Binding here makes port()
    // and url() usable before run().
    state_->port = state_->options.port == 0 ? state_->server.bind_to_any_port(listen) : (state_->server.bind_to_port(listen, state_->options.port) ? state_->options.port : -1);
    if (state_->port <= 0) throw host_operations::usage_error("cannot listen on " + listen + " port " + std::to_string(state_->options.port));
}

frame_server::~frame_server() { stop(); }

int frame_server::port() const noexcept { return state_->port; }
const std::string& frame_server::token() const noexcept { return state_->token; }

std::string frame_server::url() const {
    const std::string& listen = state_->options.listen;
    const std::string host = listen.find(':') != std::string::npos ? "[" + listen + "]" : listen == "0.0.0.0" ? "127.0.0.1" : listen;
    return "http://" + host + ":" + std::to_string(state_->port) + "/?token=" + state_->token;
}

// Blocks the calling thread until stop() is called from another one.
void frame_server::run() { state_->server.listen_after_bind(); }
void frame_server::stop() {
    // An operation in progress ends by the stop rule (a download still restores the device's lock)
    // before the host thread ends.
    state_->stop_requested = true;
    // Closed before the server stops, so that open event streams wake, see closed() and finish
    // instead of going on waiting. The destructor calls stop() as well; a second call sets the
    // same flags again.
    state_->events.close();
    state_->server.stop();
}

}  // namespace frame

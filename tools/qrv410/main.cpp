// qrv410: a device-configuration host on the command line for the QRV 410 device-description
// module, over the reference host.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "platform/apartment.h"
#include "platform/command_line.h"
#include "platform/file_io.h"
#include "platform/hresult_error.h"
#include "tools/qrv410/commands.h"
#include "tools/qrv410/failure_json.h"
#include "host_operations/errors.h"
#include "tools/qrv410/output.h"

namespace {

using qrv410::held_output;

// A failure: said on standard error; with --json also as JSON on standard output, joined to what
// the command printed (`held`), so that a script reads one JSON document whatever happened.
int report(const std::string& text, int status, held_output* held) {
    std::cerr << "qrv410: " << text << '\n';
    if (held) std::cout << qrv410::failure_json_text(held->take(), text, status);
    return status;
}

// Whether the words ask for JSON, for failures before the parser has told: --json before any "--".
bool json_asked(const std::vector<std::string>& given) {
    for (const std::string& word : given) {
        if (word == "--") return false;
        if (word == "--json") return true;
    }
    return false;
}

// A parser failure in the user's words: the words handed over in another form back as typed, and
// a value that does not convert named with the option.
std::string parse_failure_text(const CLI::ParseError& failure, const qrv410::typed_words& typed) {
    std::string text = failure.what();
    for (const auto& [handed, as_typed] : typed.as_typed)
        for (std::size_t at = text.find(handed); at != std::string::npos; at = text.find(handed, at + as_typed.size()))
            text.replace(at, handed.size(), as_typed);
    // CLI11: "Could not convert: --port = x".
    constexpr std::string_view not_converted = "Could not convert: ";
    if (const std::size_t equals = text.find(" = "); text.starts_with(not_converted) && equals != std::string::npos)
        text = text.substr(not_converted.size(), equals - not_converted.size()) + ": \"" + text.substr(equals + 3) + "\" is not a value it takes";
    return text;
}

// The command-line words after the program name, with the options that a person gave before the
// command name ("qrv410 --online 1 menu") moved behind it, where each command declares them.
// Whether a word is an option, and whether it takes a value, the commands' own declarations tell;
// anything else before the command (--help among it) stays where it is, for the parser to report.
std::vector<std::string> options_after_command(const CLI::App& app, const std::vector<std::string>& given) {
    const std::vector<const CLI::App*> commands = app.get_subcommands([](const CLI::App*) { return true; });
    auto declared = [&](const std::string& name) -> const CLI::Option* {
        for (const CLI::App* command : commands)
            if (const CLI::Option* option = command->get_option_no_throw(name)) return option == command->get_help_ptr() ? nullptr : option;
        return nullptr;
    };
    std::vector<std::string> hoisted, rest;
    std::size_t i = 0;
    for (; i < given.size() && given[i].starts_with('-'); ++i) {
        const std::string& word = given[i];
        const std::string name = word.substr(0, word.find('='));
        const CLI::Option* option = declared(name);
        if (!option) {
            rest.push_back(word);
        } else if (option->get_expected_min() > 0 && name.size() == word.size() && i + 1 < given.size()) {
            hoisted.push_back(word);
            hoisted.push_back(given[++i]);
        } else {
            hoisted.push_back(word);
        }
    }
    if (i == given.size()) {
        // No command: leave everything as given for the parser to report.
        rest.insert(rest.end(), hoisted.begin(), hoisted.end());
        return rest;
    }
    rest.push_back(given[i++]);
    rest.insert(rest.end(), hoisted.begin(), hoisted.end());
    rest.insert(rest.end(), given.begin() + static_cast<std::ptrdiff_t>(i), given.end());
    return rest;
}

// Negative numbers that the parser would take for options: written without their leading zero
// ("-.5", an option named "."), and the negative infinity ("-inf", "-Infinity": an option -i) are
// handed to it with a zero after the sign ("-0.5", "-0inf"; no option name starts with a digit);
// `typed` leads back to the words as typed, since a text variable keeps what was typed.
void negative_numbers_with_zero(std::vector<std::string>& words, qrv410::typed_words& typed) {
    for (std::string& word : words)
        if ((word.size() > 2 && word[0] == '-' && word[1] == '.' && word[2] >= '0' && word[2] <= '9') || word == "-inf" ||
            word == "-Infinity") {
            std::string with_zero = "-0" + word.substr(1);
            typed.as_typed[with_zero] = word;
            word = std::move(with_zero);
        }
}

// A first word that is neither an option nor a command: named plainly, with the commands.
std::optional<std::string> unknown_command(const std::vector<std::string>& words) {
    if (words.empty() || words.front().starts_with('-')) return std::nullopt;
    std::string names;
    for (const qrv410::command_spec& command : qrv410::command_table()) {
        if (command.name == words.front()) return std::nullopt;
        if (!command.hidden) names += (names.empty() ? "" : ", ") + std::string(command.name);
    }
    return "unknown command \"" + words.front() + "\"; the commands are " + names + " (qrv410 --help)";
}

// A positional's name is already what it takes (NAME, VALUE, METHOD): the help shows no type after
// it, in every command and its actions.
void name_positional_values(CLI::App& app) {
    for (CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
        for (CLI::Option* option : command->get_options([](const CLI::Option* option) { return !option->nonpositional(); }))
            option->type_name("");
        name_positional_values(*command);
    }
}

// The options a person may give before the command, found from the commands' declarations (each
// once, as its help names it and its value): those for configuring, then those for testing.
std::string options_before_command(const CLI::App& app) {
    std::vector<std::string> seen;
    std::string lists[2];
    std::size_t widths[2] = {0, 0};
    for (const CLI::App* command : app.get_subcommands([](const CLI::App* command) { return !command->get_group().empty(); }))
        for (const CLI::Option* option : command->get_options([](const CLI::Option* option) { return option->nonpositional(); })) {
            const std::string name = option->get_name();
            if (option == command->get_help_ptr() || std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
            seen.push_back(name);
            const std::string type = option->get_type_name();
            const std::string shown = type.empty() ? name : name + " " + type;
            const int list = option->get_group() == qrv410::testing_group ? 1 : 0;
            if (widths[list] > 0 && widths[list] + shown.size() + 2 > 100) {
                lists[list] += "\n ";
                widths[list] = 1;
            }
            lists[list] += " " + shown;
            widths[list] += shown.size() + 1;
        }
    return "Options before the command: each command takes those its help lists (qrv410 COMMAND --help), also\n"
           "when given before it (qrv410 --online 1 menu):\n " +
           lists[0] + "\n" + qrv410::testing_group + ":\n " + lists[1] + "\n\n";
}

// The standard streams through checked_output for as long as it lives.
class output_guard {
public:
    output_guard() : out_(stdout), err_(stderr), old_out_(std::cout.rdbuf(&out_)), old_err_(std::cerr.rdbuf(&err_)) {}
    output_guard(const output_guard&) = delete;
    output_guard& operator=(const output_guard&) = delete;
    ~output_guard() {
        std::cout.rdbuf(old_out_);
        std::cerr.rdbuf(old_err_);
    }

    // The exit status, after the output has been written out: a failed write is a failure, since
    // whoever reads the output would otherwise take a cut one for complete.
    int finish(int status) {
        if (out_.finish()) return status;
        std::cerr << "qrv410: cannot write the output: " << platform::system_reason(out_.error()) << '\n';
        err_.finish();
        return status == qrv410::exit_success ? qrv410::exit_failure : status;
    }

private:
    qrv410::checked_output out_, err_;
    std::streambuf* old_out_;
    std::streambuf* old_err_;
};

int run(const std::vector<std::string>& given) {
    using namespace qrv410;
    CLI::App app{"qrv410 - configure and inspect the Calvex / QRV 410 through its device-description module"};
    app.require_subcommand(1, 1);
    app.set_version_flag("--version", std::string("qrv410 ") + QRV410_VERSION);
    app.footer(exit_status_footer);  // which every command takes as it is added
    // The state and output options, which every command reads; each command owns its other words.
    common_options common;
    common.waiting_for_file = [](const std::string& file) { std::cerr << "qrv410: waiting for " << file << ", in use by another run" << std::endl; };
    typed_words typed;
    std::vector<std::pair<const char*, command_run>> runs;
    for (const command_spec& command : command_table()) {
        CLI::App* subcommand = app.add_subcommand(command.name, command.summary);
        if (command.hidden) subcommand->group("");
        runs.emplace_back(command.name, command.declare(*subcommand, common, typed));
        if (command.device_state)
            add_common_options(*subcommand, common);
        else
            add_module_option(*subcommand, common);
    }
    name_positional_values(app);
    app.footer(options_before_command(app) + exit_status_footer);

    app.name("qrv410");
    std::vector<std::string> words = options_after_command(app, given);
    // With --json, what a command prints waits for its end, so that a failure can join it.
    std::optional<held_output> held;
    if (json_asked(given)) held.emplace(std::cout);
    if (const std::optional<std::string> unknown = unknown_command(words)) return report(*unknown, exit_usage, held ? &*held : nullptr);
    negative_numbers_with_zero(words, typed);
    try {
        std::reverse(words.begin(), words.end());  // the parser takes the words last first
        app.parse(words);
    } catch (const CLI::CallForHelp& asked) {
        return app.exit(asked) == 0 ? exit_success : exit_usage;
    } catch (const CLI::CallForAllHelp& asked) {
        return app.exit(asked) == 0 ? exit_success : exit_usage;
    } catch (const CLI::CallForVersion& asked) {
        return app.exit(asked) == 0 ? exit_success : exit_usage;
    } catch (const CLI::ParseError& failure) {
        report(parse_failure_text(failure, typed), exit_usage, held ? &*held : nullptr);
        std::cerr << "Run with --help for more information.\n";
        return exit_usage;
    }

    for (const auto& [name, run_command] : runs) {
        if (!app.got_subcommand(name)) continue;
        std::ostream held_stream(held ? static_cast<std::streambuf*>(&*held) : std::cout.rdbuf());
        try {
            run_command(held_stream);
            if (held) held->release();
            return exit_success;
        } catch (const usage_error& failure) {
            return report(failure.what(), exit_usage, held ? &*held : nullptr);
        } catch (const std::exception& failure) {
            // The module's or the host's failures (host_failure, platform::hresult_error) and anything else.
            return report(failure.what(), exit_failure, held ? &*held : nullptr);
        }
    }
    return exit_usage;
}

}  // namespace

int main(int argc, char** argv) {
    // The host's thread joins a single-threaded apartment, as a host's user-interface thread does.
    std::optional<platform::com_apartment> apartment;
    try {
        apartment.emplace();
    } catch (const platform::hresult_error& failure) {
        std::cerr << "qrv410: " << failure.what() << '\n';
        return 1;
    }
    output_guard output;
    return output.finish(run(platform::command_line_arguments(argc, argv)));
}

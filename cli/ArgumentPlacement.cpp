/*
 * Sorts the words of a command line before CLI11 parses them. PlaceArguments walks the words ahead
 * of the subcommand, keeps global options and their values in front, and puts the subcommand's own
 * options behind its name. It looks names and options up in the app itself, so every subcommand
 * and option must be registered before the call. What fits nowhere is noted in the result, and
 * PlacementError turns that note into one line of text.
 */
#include "cli/ArgumentPlacement.h"

#include <CLI/CLI.hpp>

namespace kestrin::cli {

namespace {

// A lone "-" is a plain word here, while "--" counts as an option word, so PlaceArguments tests
// for "--" first.
bool IsOptionWord(const std::string& word) {
    return word.size() > 1 && word[0] == '-';
}

/// "--adr" of "--adr=AE"; a short option is its first two characters ("-y").
std::string OptionName(const std::string& word) {
    // Without a '=' find gives npos, and substr then keeps the whole word.
    if (word.rfind("--", 0) == 0) return word.substr(0, word.find('='));
    return word.substr(0, 2);
}

/// Whether the option's value follows as the next word: it takes one and did not get it
/// glued on ("--adr=AE", "-aAE" style words carry their own).
bool ValueFollows(const CLI::Option& option, const std::string& word) {
    if (option.get_items_expected_max() == 0) return false; // a flag
    if (word.rfind("--", 0) == 0) return word.find('=') == std::string::npos;
    return word.size() == 2;
}

CLI::App* FindCommand(CLI::App& app, const std::string& word) {
    // The empty filter asks for every registered subcommand; without an argument CLI11 gives only
    // those already parsed, and nothing is parsed yet.
    for (CLI::App* command : app.get_subcommands(std::function<bool(CLI::App*)>{})) {
        if (command->check_name(word)) return command;
    }
    return nullptr;
}

/// The subcommand that the words from `from` on name first, skipping option words.
CLI::App* NextCommand(CLI::App& app, const std::vector<std::string>& args, std::size_t from) {
    for (std::size_t i = from; i < args.size(); ++i) {
        if (args[i] == "--") return nullptr;
        if (CLI::App* command = FindCommand(app, args[i])) return command;
    }
    return nullptr;
}

} // namespace

ArgumentPlacement PlaceArguments(CLI::App& app, const std::vector<std::string>& args) {
    ArgumentPlacement placement;
    std::vector<std::string> before; // global options and their values
    std::vector<std::string> moved;  // the subcommand's options, to follow its name
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word == "--" || !IsOptionWord(word)) break;
        const std::string name = OptionName(word);
        // Global options are looked up first, so a name that both levels have stays with the
        // program.
        if (const CLI::Option* global = app.get_option_no_throw(name)) {
            before.push_back(word);
            // A value missing at the end of the line is left for the parse to report.
            if (!ValueFollows(*global, word) || i + 1 >= args.size()) continue;
            const std::string& next = args[i + 1];
            // A value that may be left out (--sim [BENCH.ini]) is no subcommand and no option.
            const bool mayBeLeftOut = global->get_items_expected_min() == 0;
            if (mayBeLeftOut && (IsOptionWord(next) || FindCommand(app, next) != nullptr)) continue;
            // In "--sim foo" the word foo becomes the bench file; it is remembered in case no
            // subcommand follows.
            if (mayBeLeftOut) placement.takenAsValue = next;
            before.push_back(next);
            ++i;
            continue;
        }
        CLI::App* command = NextCommand(app, args, i + 1);
        const CLI::Option* own = command ? command->get_option_no_throw(name) : nullptr;
        // The first stray option ends the work: the words go back in their given order, with
        // nothing moved.
        if (own == nullptr) {
            placement.strayOption = name;
            for (CLI::App* other : app.get_subcommands(std::function<bool(CLI::App*)>{})) {
                if (other->get_option_no_throw(name) != nullptr)
                    placement.strayOptionOwners.push_back(other->get_name());
            }
            if (command) placement.command = command->get_name();
            placement.args = args;
            return placement;
        }
        moved.push_back(word);
        if (ValueFollows(*own, word) && i + 1 < args.size()) moved.push_back(args[++i]);
    }
    placement.args = before;
    if (i < args.size() && args[i] != "--") {
        if (CLI::App* command = FindCommand(app, args[i])) {
            placement.command = command->get_name();
            // A subcommand did follow, so the value was meant as one and the hint is dropped.
            placement.takenAsValue.reset();
            placement.args.push_back(args[i++]);
        } else {
            placement.unknownCommand = args[i];
        }
    }
    // "--port LPT2 --adr AE dump --size 16" becomes "--port LPT2 dump --adr AE --size 16". The
    // moved words go ahead of the rest, so a later "--" cannot turn them into positionals.
    placement.args.insert(placement.args.end(), moved.begin(), moved.end());
    placement.args.insert(placement.args.end(), args.begin() + static_cast<std::ptrdiff_t>(i),
                          args.end());
    return placement;
}

std::string PlacementError(const ArgumentPlacement& placement) {
    if (placement.strayOption) {
        const std::string notOf =
            "kestrin-cli" + (placement.command ? " or " + *placement.command : std::string());
        const auto& owners = placement.strayOptionOwners;
        if (owners.empty()) return *placement.strayOption + " is no option of " + notOf;
        std::string text = *placement.strayOption + " is an option of ";
        // Three owners are joined as "a, b and c", two as "a and b".
        for (std::size_t n = 0; n < owners.size(); ++n)
            text += (n == 0 ? "" : n + 1 == owners.size() ? " and " : ", ") + owners[n];
        return text + ", not of " + notOf + ": write it after the subcommand's name";
    }
    if (placement.unknownCommand) {
        return "unknown subcommand '" + *placement.unknownCommand +
               "' (kestrin-cli --help lists them)";
    }
    return {};
}

} // namespace kestrin::cli

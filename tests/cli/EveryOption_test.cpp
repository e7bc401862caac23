// Every command vornel-cli lists, run with every option its --help lists: the
// commands and options are read from the help texts, so an option is tried
// as soon as it is documented.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>

#include "cli/RunCli.h"
#include "support/SettingsFolder.h"
#include "support/WavFixture.h"

namespace vornel::test {
namespace {

// One option as its help line shows it: "--window-size N", "--no-left".
struct HelpOption {
    std::string Name;
    std::string Placeholder; // empty when it takes no value
    std::string Help;        // the rest of its line
};

bool IsPlaceholder(const std::string& token) {
    return !token.empty() &&
           (std::isupper(static_cast<unsigned char>(token[0])) || token.rfind("file:", 0) == 0);
}

std::string StripComma(std::string token) {
    if (!token.empty() && token.back() == ',') token.pop_back();
    return token;
}

// The commands of `vornel-cli --help`: the first word of each line under "commands:".
std::vector<std::string> ListedCommands() {
    std::vector<std::string> names;
    bool inList = false;
    for (const std::string& line : Lines(RunCli({"--help"}).Out)) {
        if (line == "commands:") {
            inList = true;
        } else if (inList && line.rfind("  ", 0) == 0) {
            names.push_back(line.substr(2, line.find(' ', 2) - 2));
        } else if (inList) {
            break;
        }
    }
    return names;
}

// The option lines of a command's help: those starting "  -", where
// "--from N, --to N      first ..." documents two options. A placeholder
// follows its option after one blank; the description starts after more,
// or with the first word that is neither.
std::vector<HelpOption> ListedOptions(const std::string& help) {
    std::vector<HelpOption> options;
    for (const std::string& line : Lines(help)) {
        if (line.rfind("  -", 0) != 0) continue;
        std::vector<HelpOption> onLine;
        std::string rest;
        size_t at = 2;
        while (at < line.size()) {
            const size_t end = std::min(line.find(' ', at), line.size());
            const std::string token = line.substr(at, end - at);
            const bool oneBlank = line[at - 1] == ' ' && line[at - 2] != ' ';
            if (token[0] == '-' && (onLine.empty() || oneBlank)) {
                onLine.push_back({StripComma(token), "", ""});
            } else if (oneBlank && IsPlaceholder(token) && onLine.back().Placeholder.empty()) {
                onLine.back().Placeholder = StripComma(token);
            } else {
                rest = line.substr(at);
                break;
            }
            at = line.find_first_not_of(' ', end);
            if (at == std::string::npos) break;
        }
        for (HelpOption& o : onLine) o.Help = rest;
        options.insert(options.end(), onLine.begin(), onLine.end());
    }
    return options;
}

// The synopsis without its optional [...] parts: what every run must give,
// e.g. {"FILE", "-o", "OUT.wav"}.
std::vector<std::string> RequiredWords(const std::string& help, const std::string& name) {
    std::string synopsis;
    for (const std::string& line : Lines(help)) {
        if (line.empty()) break;
        synopsis += line + " ";
    }
    std::string plain;
    int depth = 0;
    for (char c : synopsis) {
        depth += c == '[';
        if (depth == 0) plain += c;
        depth -= c == ']';
    }
    std::istringstream words(plain.substr(plain.find(name) + name.size()));
    std::vector<std::string> required;
    for (std::string w; words >> w;)
        if (w != "...") required.push_back(w); // "[--delete A:B]..." repeats an optional part
    return required;
}

class CliEveryOption : public ::testing::Test {
protected:
    void SetUp() override {
        WriteWav(in,
                 MakeSamples(
                     20000, [](int i) { return i == 5000 ? 20000 : std::lround(3000 * std::sin(i * 0.06)); },
                     [](int i) { return std::lround(3000 * std::sin(i * 0.05)); }));
        const std::string macros = "[Macros]\nmacro1.1=View | Zoom In\n"; // for run --macro
        WriteFile(dir / "VORNEL.DAT", std::vector<uint8_t>(macros.begin(), macros.end()));
        WriteFile(markers, {10, 0, 0, 0, 0, 1, 0, 0});
        const std::string text = "FILE \"" + in + "\" WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n";
        WriteFile(sheet, std::vector<uint8_t>(text.begin(), text.end()));
        if (const char* audio = std::getenv("VORNEL_AUDIO")) audioBefore = audio;
        // Device 0 is then a WAV file either way, so --device N plays and records on any machine.
        ::setenv("VORNEL_AUDIO", ("file:" + dir / "device.wav" + ";in=" + in + ";fast").c_str(), 1);
    }
    void TearDown() override {
        if (audioBefore)
            ::setenv("VORNEL_AUDIO", audioBefore->c_str(), 1);
        else
            ::unsetenv("VORNEL_AUDIO");
    }

    // A value that works for a placeholder of the help: a file of the test,
    // or for N the default its help line names (else 0).
    std::string ValueFor(const std::string& placeholder, const std::string& option, const std::string& help) {
        if (placeholder == "N") {
            if (option == "--seconds") return "2"; // not the default three minutes
            if (option == "--macro") return "1";   // the macro SetUp stores
            const size_t at = help.find("default ");
            const std::string after = at == std::string::npos ? "" : help.substr(at + 8);
            const size_t digits = after.find_first_not_of("0123456789");
            return digits == 0 || after.empty() ? "0" : after.substr(0, digits);
        }
        const std::map<std::string, std::string> values = {
            {"FILE", in},
            {"OUT.wav", dir / "out.wav"},
            {"F.clk", dir / "out.clk"},
            {"NAME", "Mild LP Clicks (1)"},
            {"SHAPE", "hill"},
            {"file:OUT.wav", "file:" + dir / "played.wav"},
            {"file:IN.wav", "file:" + in},
            {"R", "44100"}, // the rate of in.wav, which the file device records at
            {"EFFECT", "normalise"},
            {"DB", "6"},
            {"F", "3.5"},
            {"L0,...,L9", "0,1,2,3,4,5,6,-1,-2,-3"},
            {"PRESET", "Bass Boost"},
            {"STEP...", "View | Zoom In"},
            {"A:B", "0:100"},
            {"KEY=VALUE", "timelimit=0:00.100"},
            {"P:LENGTH", "50:0.5s"},
            {"F.mkr", markers},
            {"SHEET.cue", sheet},
            {"OUT.cue", dir / "out.cue"},
            {"BASE.wav", dir / "base.wav"},
            {"DBFS", "-50"},
            {"SECONDS", "1.5"},
            {"MS", "200"},
        };
        auto found = values.find(placeholder);
        if (found == values.end()) ADD_FAILURE() << option << ": no test value for " << placeholder;
        return found == values.end() ? placeholder : found->second;
    }

    // Track files an earlier run made, which split refuses to replace without --overwrite.
    void RemoveTrackFiles() {
        for (const char* base : {"in", "base"})
            for (const char* n : {"01", "02"})
                std::filesystem::remove(dir / (std::string(base) + n + ".wav"));
    }

    SettingsFolder dir; // the factory presets, and no user settings
    std::string in = dir / "in.wav";
    std::string markers = dir / "in.mkr";
    std::string sheet = dir / "in.cue";
    std::optional<std::string> audioBefore;
};

TEST_F(CliEveryOption, EveryListedCommandTakesEveryOptionItsHelpLists) {
    const std::vector<std::string> commands = ListedCommands();
    ASSERT_GE(commands.size(), 8u);
    size_t tried = 0;
    for (const std::string& name : commands) {
        const std::string help = RunCli({name, "--help"}).Out;
        std::vector<std::string> base = {name};
        std::string previous;
        for (const std::string& w : RequiredWords(help, name)) {
            base.push_back(IsPlaceholder(w) ? ValueFor(w, previous, "") : w);
            previous = w;
        }
        if (name == "make-demo") base.insert(base.end(), {"--seconds", "2"});
        for (const HelpOption& o : ListedOptions(help)) {
            std::vector<std::string> args = base;
            args.push_back(o.Name);
            if (!o.Placeholder.empty()) args.push_back(ValueFor(o.Placeholder, o.Name, o.Help));
            // An option that only works beside another gets that one too.
            if (o.Name == "--fast")
                args.insert(args.end(), {"--device", "file:" + (name == "record" ? in : dir / "played.wav")});
            // An option given instead of -o OUT.wav replaces it.
            if (o.Help.find("instead of -o") != std::string::npos) {
                const auto at = std::find(args.begin(), args.end(), "-o");
                if (at != args.end()) args.erase(at, at + 2);
            }
            RemoveTrackFiles();
            CliResult r = RunCli(args);
            // An option of one effect (--threshold is only for compress) gets that effect.
            const size_t only = r.Err.find(o.Name + " is only for ");
            if (r.Code == 2 && only != std::string::npos) {
                const size_t at = only + o.Name.size() + 13;
                std::replace(args.begin(), args.end(), std::string("normalise"),
                             r.Err.substr(at, r.Err.find_first_of(" \n", at) - at));
                r = RunCli(args);
            }
            // A run that says it needs a switch (--linear needs --declick,
            // interpolate needs --linear) gets it.
            const size_t needs = r.Err.find(" needs --");
            if (r.Code == 2 && needs != std::string::npos) {
                const size_t at = needs + 7;
                args.push_back(r.Err.substr(at, r.Err.find_first_of(" \n", at) - at));
                r = RunCli(args);
            }
            std::string line;
            for (const std::string& a : args) line += " " + a;
            EXPECT_EQ(r.Code, 0) << "vornel-cli" << line << "\n" << r.Err;
            ++tried;
        }
    }
    EXPECT_GE(tried, 30u); // the option lines were found
}

} // namespace
} // namespace vornel::test

#pragma once
// Command-line parsing shared by every vornel-cli command: flags with or
// without a value ("--from 10" or "--from=10"), positional arguments, whole
// numbers checked against their range, and the --from/--to sample range.
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vornel::cli {

using Args = std::vector<std::string>;

// A bad command line; vornel-cli prints the text and exits with ExitUsage.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A flag a command accepts, and whether a value follows it. A literal type,
// so that tables of flags are constants, complete before any registrar of
// another file reads them.
struct Flag {
    const char* Name; // with its dashes, e.g. "--from"
    bool TakesValue = false;
};

// Flags several commands share.
inline constexpr Flag FromFlag{"--from", true};
inline constexpr Flag ToFlag{"--to", true};
// --yes answers Yes (or OK) to every question; without it questions get No (or Cancel).
inline constexpr Flag YesFlag{"--yes", false};

// One command's parsed command line: its flags and positional arguments.
class Options {
public:
    // Splits args into positionals and the given flags; anything starting
    // with "-" that is not one of them is a UsageError. "--" ends the flags.
    Options(const Args& args, const std::vector<Flag>& flags);

    const std::vector<std::string>& Positional() const { return positional_; }
    // The positional arguments, exactly as many as names (e.g. {"FILE"}).
    void Expect(const std::vector<std::string>& names) const;

    bool Has(const std::string& flag) const { return values_.count(flag) != 0; }
    std::optional<std::string> Value(const std::string& flag) const; // the last value given
    // Every value given to a repeatable flag, in order.
    std::vector<std::string> Values(const std::string& flag) const;
    // The flags (with their values) and positional arguments (with an empty
    // flag name) in the order given.
    const std::vector<std::pair<std::string, std::string>>& Ordered() const { return ordered_; }
    // The flag's value as a whole number in [min, max], or fallback when the flag is absent.
    int64_t Int(const std::string& flag, int64_t fallback, int64_t min, int64_t max) const;
    // The flag's value as a decimal number in [min, max], or fallback when the flag is absent.
    double Number(const std::string& flag, double fallback, double min, double max) const;

private:
    std::vector<std::string> positional_;
    std::map<std::string, std::string> values_;
    std::vector<std::pair<std::string, std::string>> ordered_;
};

// Text as a whole number in [min, max]; `what` names it in the error.
int64_t ParseInt(const std::string& text, const std::string& what, int64_t min, int64_t max);
// Text as a decimal number ("1.5", "-50") in [min, max].
double ParseNumber(const std::string& text, const std::string& what, double min, double max);

// An inclusive range of sample indices.
struct SampleSpan {
    int32_t First = 0;
    int32_t Last = 0;
};

// --from and --to within a file whose last sample is lastSample: the whole
// file by default; an empty file or a range outside it is a UsageError.
SampleSpan ReadSpan(const Options& options, int32_t lastSample);

} // namespace vornel::cli

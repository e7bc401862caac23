/*
 * Parses a command line in one pass and serves its parts on request. The constructor fills three
 * views: the positional arguments, a map with the last value of each flag, and a list of
 * everything in the order given. The other methods only read these. Numbers stay text until Int or
 * Number is called, so a malformed one is reported only then, as a UsageError like the other
 * mistakes.
 */
#include "cli/Options.h"

#include <algorithm>
#include <charconv>

namespace vornel::cli {

Options::Options(const Args& args, const std::vector<Flag>& flags) {
    bool flagsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" and an empty argument count as positional. A negative number such as "-5"
        // does not, unless it follows "--" or is taken as a flag's value.
        if (flagsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            positional_.push_back(arg);
            ordered_.emplace_back("", arg);
            continue;
        }
        if (arg == "--") {
            flagsEnded = true;
            continue;
        }
        // Only the first "=" splits, so a value may contain more of them. Without one, eq is npos
        // and substr returns the whole argument.
        const size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        auto flag = std::find_if(flags.begin(), flags.end(), [&](const Flag& f) { return f.Name == name; });
        if (flag == flags.end()) throw UsageError("unknown option " + name);
        if (!flag->TakesValue) {
            if (eq != std::string::npos) throw UsageError(name + " takes no value");
            // The empty entry is what makes Has() true for a flag without a value.
            values_[name] = "";
        } else if (eq != std::string::npos) {
            values_[name] = arg.substr(eq + 1);
        } else if (i + 1 < args.size()) {
            // The next argument is taken whatever it looks like, so "--level -50" yields "-50".
            values_[name] = args[++i];
        } else {
            throw UsageError(name + " needs a value");
        }
        ordered_.emplace_back(name, values_[name]);
    }
}

void Options::Expect(const std::vector<std::string>& names) const {
    // The count of arguments present is the index of the first missing name: with {"FILE"} and
    // none given, the text is "missing FILE".
    if (positional_.size() < names.size()) throw UsageError("missing " + names[positional_.size()]);
    if (positional_.size() > names.size())
        throw UsageError("unexpected argument '" + positional_[names.size()] + "'");
}

std::optional<std::string> Options::Value(const std::string& flag) const {
    auto it = values_.find(flag);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

std::vector<std::string> Options::Values(const std::string& flag) const {
    std::vector<std::string> values;
    for (const auto& [name, value] : ordered_)
        if (name == flag) values.push_back(value);
    return values;
}

int64_t Options::Int(const std::string& flag, int64_t fallback, int64_t min, int64_t max) const {
    auto value = Value(flag);
    // The fallback is returned as it is, without a range check.
    return value ? ParseInt(*value, flag, min, max) : fallback;
}

double Options::Number(const std::string& flag, double fallback, double min, double max) const {
    auto value = Value(flag);
    return value ? ParseNumber(*value, flag, min, max) : fallback;
}

double ParseNumber(const std::string& text, const std::string& what, double min, double max) {
    double v = 0;
    const char* end = text.data() + text.size();
    // The fixed format takes no exponent: "1e3" stops at the "e", so ptr falls short of end and
    // the text is refused.
    auto [ptr, ec] = std::from_chars(text.data(), end, v, std::chars_format::fixed);
    if (text.empty() || ptr != end || ec != std::errc())
        throw UsageError(what + ": '" + text + "' is not a number");
    const auto plain = [](double d) {
        char b[32];
        return std::string(b, std::to_chars(b, b + sizeof b, d).ptr);
    };
    // Written as a negated test so that NaN, for which both comparisons are false, is refused too.
    if (!(v >= min && v <= max))
        throw UsageError(what + ": " + text + " is out of range (" + plain(min) + " to " + plain(max) + ")");
    return v;
}

int64_t ParseInt(const std::string& text, const std::string& what, int64_t min, int64_t max) {
    int64_t v = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ptr != end || ec == std::errc::invalid_argument)
        throw UsageError(what + ": '" + text + "' is not a whole number");
    // On overflow from_chars leaves v at 0, which may lie within the range, so ec has to be tested
    // as well.
    if (ec == std::errc::result_out_of_range || v < min || v > max)
        throw UsageError(what + ": " + text + " is out of range (" + std::to_string(min) + " to " +
                         std::to_string(max) + ")");
    return v;
}

SampleSpan ReadSpan(const Options& options, int32_t lastSample) {
    if (lastSample < 0) throw UsageError("the file holds no samples");
    SampleSpan span;
    span.First = static_cast<int32_t>(options.Int(FromFlag.Name, 0, 0, lastSample));
    span.Last = static_cast<int32_t>(options.Int(ToFlag.Name, lastSample, 0, lastSample));
    // Equal ends are allowed and select one sample, as the span is inclusive.
    if (span.First > span.Last)
        throw UsageError("--from " + std::to_string(span.First) + " is after --to " +
                         std::to_string(span.Last));
    return span;
}

} // namespace vornel::cli

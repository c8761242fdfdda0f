/*
 * Turns the argument list into a CRenderOptions and builds numbered file names. ParseRenderOptions
 * walks the arguments once, passes structured values to ParseFrames, ParseSize and ParseThreads,
 * and ends with CheckOutputFormat, when the options are all known whatever their order. A step
 * that fails returns false with its reason in error, and the options may then be partly filled.
 * CFramePattern splits a path around its number field in Parse and joins the parts in Format, so
 * Parse must have succeeded first.
 */
#include "cli/render_options.h"

#include "cli/output_formats.h"
#include "foundation/gl/driver_threads.h"
#include "foundation/io/ascii_case.h"
#include "scene/settings_records.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <string_view>

namespace {

std::string Lower(std::string_view text) {
    return AsciiLower(std::string(text));
}

// A whole non-negative decimal number that fits int32.
bool ParseCount(std::string_view text, int32_t& value) {
    // from_chars would accept a leading minus, so "-5" is turned away here. The cast matters
    // because isdigit is undefined for negative char values.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text.front())))
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing text as in "12x" leaves end short of the text's end, and 2147483648 sets ec, so
    // both fail.
    return ec == std::errc() && end == text.data() + text.size();
}

// "A<separator>B" with two whole non-negative numbers.
bool ParsePair(std::string_view text, char separator, int32_t& a, int32_t& b) {
    // Splits at the first separator: "1-2-3" leaves "2-3" as the second number, which ParseCount
    // refuses.
    const size_t at = text.find(separator);
    return at != std::string_view::npos && ParseCount(text.substr(0, at), a) &&
           ParseCount(text.substr(at + 1), b);
}

bool ParseFrames(std::string_view text, CRenderOptions& options, std::string& error) {
    if (!ParsePair(text, '-', options.firstFrame, options.lastFrame)) {
        error = "--frames " + std::string(text) + ": expected A-B, two frame numbers";
        return false;
    }
    if (options.firstFrame > options.lastFrame) {
        error = "--frames " + std::string(text) + ": the first frame is after the last";
        return false;
    }
    // Reached only after both checks; equal numbers such as 7-7 pass and mean one frame.
    options.hasFrames = true;
    return true;
}

bool ParseSize(std::string_view text, CRenderOptions& options, std::string& error) {
    if (!ParsePair(text, 'x', options.width, options.height)) {
        error = "--size " + std::string(text) + ": expected WxH, such as 640x480";
        return false;
    }
    // ParseCount lets 0 through, so the lower bound has to be checked here.
    if (options.width < 1 || options.width > kMaxFrameSide || options.height < 1 ||
        options.height > kMaxFrameSide) {
        error = "--size " + std::string(text) + ": each side must be 1 to " +
                std::to_string(kMaxFrameSide) + " pixels";
        return false;
    }
    options.hasSize = true;
    return true;
}

bool ParseThreads(std::string_view text, CRenderOptions& options, std::string& error) {
    // 0 is refused although it is the field's default: one thread per core is had by leaving the
    // option out.
    if (!ParseCount(text, options.threads) || options.threads < 1 ||
        options.threads > kMaxGLDriverThreads) {
        error = "--threads " + std::string(text) + ": expected 1 to " +
                std::to_string(kMaxGLDriverThreads) + " threads";
        return false;
    }
    return true;
}

} // namespace

bool CFramePattern::Parse(const std::string& path, std::string& error) {
    // Index in path where the file name begins: 2 for "a/b_%d.png", 0 without a slash.
    const size_t nameStart = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
    std::string text;
    bool haveField = false;
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '%') {
            text += path[i];
            continue;
        }
        // Tested before the field, so "%%d" gives the literal text "%d" and no field.
        if (i + 1 < path.size() && path[i + 1] == '%') {
            text += '%';
            ++i;
            continue;
        }
        // %d or %0Nd with one digit N.
        size_t end = i + 1;
        int width = 0;
        // For "%04d" end moves from the '0' to the 'd' and width becomes 4. "%4d", "%00d" and
        // "%012d" do not have a 'd' where end stops and fail below.
        if (end + 2 < path.size() && path[end] == '0' && path[end + 1] >= '1' &&
            path[end + 1] <= '9') {
            width = path[end + 1] - '0';
            end += 2;
        }
        if (end >= path.size() || path[end] != 'd') {
            error = "-o " + path +
                    ": a '%' must start a frame-number field (%d or %0Nd, N 1-9)"
                    " or be doubled (%%)";
            return false;
        }
        if (haveField) {
            error = "-o " + path + ": more than one frame-number field";
            return false;
        }
        // Compares positions in path, not in text, which is shorter after each "%%".
        if (i < nameStart) {
            error = "-o " + path + ": the frame-number field must be in the file name";
            return false;
        }
        haveField = true;
        // Prefix and width are stored here but the suffix only after the loop, so a pattern whose
        // Parse failed must not be used.
        m_prefix = text;
        m_width = width;
        text.clear();
        // Leaves i on the 'd'; the loop's own step then moves past it.
        i = end;
    }
    if (!haveField) {
        error = "-o " + path + ": no frame-number field (such as frame_%04d.png)";
        return false;
    }
    m_suffix = text;
    return true;
}

std::string CFramePattern::Format(int32_t frame) const {
    char number[16];
    // Width 0 pads nothing, and a longer number is not cut: 12345 at width 4 stays 12345. The
    // longest int32 text, 11 characters, fits the buffer.
    std::snprintf(number, sizeof number, "%0*d", m_width, frame);
    return m_prefix + number + m_suffix;
}

bool ParseRenderOptions(int argc, const char* const* argv, CRenderOptions& options,
                        std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Returns before later arguments are read and without requiring an output.
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            return true;
        }
        if (arg == "--version") {
            options.version = true;
            return true;
        }
        if (arg == "--stats") {
            options.stats = true;
            continue;
        }
        const bool takesValue = arg == "-o" || arg == "--frames" || arg == "--size" ||
                                arg == "--format" || arg == "--quality" || arg == "--codec" ||
                                arg == "--threads";
        if (takesValue) {
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            // The next argument is taken whatever it looks like, so "-o --stats" names the output
            // "--stats".
            const std::string value = argv[++i];
            if (arg == "-o")
                options.output = value;
            else if (arg == "--frames" && !ParseFrames(value, options, error))
                return false;
            else if (arg == "--size" && !ParseSize(value, options, error))
                return false;
            else if (arg == "--threads" && !ParseThreads(value, options, error))
                return false;
            else if (arg == "--format")
                options.format = Lower(value);
            else if (arg == "--quality")
                options.quality = Lower(value);
            else if (arg == "--codec")
                options.codec = Lower(value);
            continue;
        }
        // A lone "-" is not an option and goes on as a project name.
        if (arg.size() > 1 && arg.front() == '-') {
            error = "unknown option " + std::string(arg);
            return false;
        }
        if (arg.empty()) {
            // An unset variable in a script: rendering the sample instead
            // would go unnoticed.
            error = "the project name is empty (name no project for the built-in sample)";
            return false;
        }
        // A non-empty name marks a project as already given, which works because empty arguments
        // were refused above.
        if (!options.project.empty()) {
            error = "more than one project: " + options.project + " and " + std::string(arg);
            return false;
        }
        options.project = arg;
    }
    if (options.output.empty()) {
        error = "no output: -o OUT is required";
        return false;
    }
    return CheckOutputFormat(options, error);
}

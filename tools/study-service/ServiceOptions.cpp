/*
 * Turns command-line arguments into a ServiceOptions value and rejects anything the service should
 * not start with. parse starts from the struct's defaults and walks the arguments once. It accepts
 * both "--name value" and "--name=value", checks numbers against a range for each option, and
 * lowercases the mail domains. A later occurrence of an option overrides an earlier one. Only
 * after every argument is read does it apply isLoopbackHost, so the final host is checked whether
 * it was given or is the default.
 */
#include "ServiceOptions.h"

#include <algorithm>
#include <arpa/inet.h>
#include <charconv>
#include <cstring>
#include <netinet/in.h>

namespace studyservice {

namespace {

// Accepts only a whole base-10 string with an optional leading minus, within [min, max]. "60"
// gives 60, while "60s", " 60", "+60" and "" give nothing. So does a number too large for long
// long, which from_chars reports as an error.
std::optional<long long> parseInteger(const std::string &text, long long min, long long max)
{
    long long value = 0;
    const char *begin = text.data();
    const char *end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value < min || value > max)
        return std::nullopt;
    return value;
}

std::string lowered(std::string text)
{
    for (char &c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

} // namespace

std::string ServiceOptions::usage()
{
    return "usage: orvane-study-service [options]\n"
           "  --port N             port to listen on (default 8765; 0 picks a free port)\n"
           "  --host H             loopback address to bind (default 127.0.0.1)\n"
           "  --student-domain D   school mail domain of students (default stu.fengda.edu.cn)\n"
           "  --staff-domain D     school mail domain of staff (default fengda.edu.cn)\n"
           "  --dev-code C         the sign-in code every request receives (default 246810)\n"
           "  --access-ttl S       lifetime of an access token in seconds (default 3600)\n"
           "  --resend-after S     seconds before a code may be requested again (default 60; 0 = no wait)\n"
           "  --threads N          worker threads (default 64)\n"
           "  --exit-with-parent   stop when the launching process (thread) ends\n"
           "On start it prints one line \"listening on <port>\" and runs until SIGINT or SIGTERM.\n";
}

// Accepts "localhost" in any letter case and any IPv4 address whose top byte after ntohl is 127,
// such as 127.0.0.2. For IPv6 only the exact address ::1 passes. Host names and unparseable text
// are rejected.
bool ServiceOptions::isLoopbackHost(const std::string &host)
{
    if (lowered(host) == "localhost")
        return true;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1)
        return std::memcmp(&v6, &in6addr_loopback, sizeof v6) == 0;
    return false;
}

std::optional<ServiceOptions> ServiceOptions::parse(const std::vector<std::string> &arguments, std::string &error,
                                                    bool &helpRequested)
{
    ServiceOptions options;
    helpRequested = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::optional<std::string> value;
        // Only arguments starting with "--" are split, at their first '='. "--port=0" gives name
        // "--port" and value "0", while "-h=1" stays one unknown name. An empty value such as
        // "--exit-with-parent=" still counts as a given value.
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        if (name == "--help" || name == "-h") {
            helpRequested = true;
            error = usage();
            return std::nullopt;
        }
        if (name == "--exit-with-parent") {
            if (value) {
                error = "--exit-with-parent takes no value\n";
                return std::nullopt;
            }
            options.exitWithParent = true;
            continue;
        }
        static const char *const known[] = {"--port",     "--host",       "--student-domain", "--staff-domain",
                                            "--dev-code", "--access-ttl", "--resend-after",   "--threads"};
        if (std::find(std::begin(known), std::end(known), name) == std::end(known)) {
            error = "unknown option " + name + "\n" + usage();
            return std::nullopt;
        }
        // The next argument is taken as the value whatever it looks like, so "--host --port" sets
        // the host to "--port", which the loopback check then refuses.
        if (!value) {
            if (i + 1 >= arguments.size()) {
                error = "missing value for " + name + "\n" + usage();
                return std::nullopt;
            }
            value = arguments[++i];
        }

        // Range failures name the option and raw value but, unlike unknown or incomplete options,
        // do not append the usage text.
        auto number = [&](long long min, long long max) -> std::optional<long long> {
            auto parsed = parseInteger(*value, min, max);
            if (!parsed)
                error = "invalid value for " + name + ": " + *value + "\n";
            return parsed;
        };

        if (name == "--port") {
            auto n = number(0, 65535);
            if (!n)
                return std::nullopt;
            options.port = static_cast<int>(*n);
        } else if (name == "--host") {
            options.host = *value;
        } else if (name == "--student-domain") {
            options.studentDomain = lowered(*value);
        } else if (name == "--staff-domain") {
            options.staffDomain = lowered(*value);
        } else if (name == "--dev-code") {
            if (value->empty()) {
                error = "the sign-in code must not be empty\n";
                return std::nullopt;
            }
            options.devCode = *value;
        } else if (name == "--access-ttl") {
            auto n = number(1, 10'000'000);
            if (!n)
                return std::nullopt;
            options.accessLifetime = std::chrono::seconds(*n);
        } else if (name == "--resend-after") {
            auto n = number(0, 86'400);
            if (!n)
                return std::nullopt;
            options.resendAfter = std::chrono::seconds(*n);
        } else if (name == "--threads") {
            auto n = number(4, 1024);
            if (!n)
                return std::nullopt;
            options.threads = static_cast<int>(*n);
        }
    }
    if (!isLoopbackHost(options.host)) {
        error = "refusing to listen on " + options.host + ": only loopback addresses are allowed\n";
        return std::nullopt;
    }
    return options;
}

} // namespace studyservice

#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace studyservice {

// What the command line decides. Everything has a default that suits the demo.
struct ServiceOptions
{
    std::string host = "127.0.0.1";
    int port = 8765; // 0 lets the operating system pick a free port
    std::string staffDomain = "fengda.edu.cn";
    std::string studentDomain = "stu.fengda.edu.cn";
    std::string devCode = "246810";
    std::chrono::seconds accessLifetime{3600};
    std::chrono::seconds codeLifetime{600};
    std::chrono::seconds resendAfter{60}; // 0 turns the resend cool-down off
    int threads = 64;
    // For launchers such as test fixtures: a launcher that dies without stopping the service
    // would otherwise leave it running and holding its port.
    bool exitWithParent = false;

    // Parses argv. On failure returns nothing and fills `error`; `--help` fills `error` with the usage
    // text and sets `helpRequested`.
    static std::optional<ServiceOptions> parse(const std::vector<std::string> &arguments, std::string &error,
                                               bool &helpRequested);
    static std::string usage();

    // The service holds test data and hands out tokens without real credentials, so it must never be
    // reachable from another machine.
    static bool isLoopbackHost(const std::string &host);
};

} // namespace studyservice

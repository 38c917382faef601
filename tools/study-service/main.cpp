#include "ServiceOptions.h"
#include "StudyServer.h"

#include <csignal>
#include <iostream>
#include <pthread.h>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

int main(int argc, char **argv)
{
    using studyservice::ServiceOptions;
    using studyservice::StudyServer;

    std::signal(SIGPIPE, SIG_IGN);
    // Blocked here, before any thread starts, so every thread inherits the mask and only the
    // waiting thread below receives the stop signals; a signal handler could not stop the server safely.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::string error;
    bool helpRequested = false;
    const auto options = ServiceOptions::parse(std::vector<std::string>(argv + 1, argv + argc), error, helpRequested);
    if (!options) {
        (helpRequested ? std::cout : std::cerr) << error;
        return helpRequested ? 0 : 2;
    }

    if (options->exitWithParent) {
        const pid_t parent = getppid();
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            return 0; // the parent is already gone
    }

    StudyServer server(*options);
    const int port = server.bind();
    if (port < 0) {
        std::cerr << "study-service: cannot listen on " << options->host << ":" << options->port << "\n";
        return 1;
    }

    std::thread signalWaiter([&server, stopSignals] {
        int received = 0;
        sigwait(&stopSignals, &received);
        server.stop();
    });

    // The one line a launcher waits for; nothing else goes to stdout.
    std::cout << "listening on " << port << std::endl;

    const bool ran = server.run();
    // When the server ended on its own, wake the waiter so it can be joined.
    kill(getpid(), SIGTERM);
    signalWaiter.join();
    if (!ran) {
        std::cerr << "study-service: the server stopped unexpectedly\n";
        return 1;
    }
    return 0;
}

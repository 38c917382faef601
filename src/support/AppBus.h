#pragma once

#include <QObject>

// The application's in-process notifications ("orvane.*"), as signals of one object that
// lives as long as the process. Observers connect with a context object so that a screen
// that goes away stops listening.
class AppBus : public QObject
{
    Q_OBJECT

public:
    static AppBus &instance();

Q_SIGNALS:
    // "orvane.sessionExpired": a token refresh failed and both tokens are gone.
    void sessionExpired();
    // "orvane.moodle.sync.started"
    void moodleSyncStarted();

private:
    AppBus() = default;
};

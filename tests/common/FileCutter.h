#pragma once

#include <QFile>
#include <QString>

#include <atomic>
#include <thread>

// Another program shortening a file while the code under test reads it: while this lives, a
// thread cuts the file to half of `full` and lets it grow back, over and over. A mapped copy that
// meets the cut is a SIGBUS, so a reader that survives this reads the file, not a mapping of it.
class FileCutter
{
public:
    FileCutter(const QString &path, qint64 full)
        : m_thread([this, path, full] {
            QFile file(path);
            if (!file.open(QIODevice::ReadWrite))
                return;
            for (qint64 size = full / 2; m_cutting; size = size == full ? full / 2 : full)
                file.resize(size);
        })
    {}
    ~FileCutter()
    {
        m_cutting = false;
        m_thread.join();
    }
    FileCutter(const FileCutter &) = delete;
    FileCutter &operator=(const FileCutter &) = delete;

private:
    std::atomic<bool> m_cutting{true};
    std::thread m_thread;
};

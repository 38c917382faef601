#pragma once

#include "network/TokenStore.h"

#include <coroutine>
#include <memory>
#include <utility>
#include <vector>

// A keyring whose writes and deletes wait, while it holds, until the test lets them through, as a
// real keyring's D-Bus round trips suspend the caller. Reads answer at once.
class HeldTokenBackend final : public TokenBackend
{
public:
    explicit HeldTokenBackend(bool holding = true)
        : m_holding(holding)
    {}

    // A write or delete is waiting.
    bool isHolding() const { return !m_held.empty(); }
    void hold() { m_holding = true; }
    void release()
    {
        m_holding = false;
        for (const auto handle : std::exchange(m_held, {}))
            handle.resume();
    }

    QCoro::Task<std::optional<QByteArray>> read(QString account) override
    {
        const std::optional<QByteArray> bytes = co_await m_memory->read(account);
        co_return bytes;
    }
    QCoro::Task<void> write(QString account, QByteArray value) override
    {
        Gate gate{*this};
        co_await gate;
        co_await m_memory->write(account, value);
    }
    QCoro::Task<void> remove(QString account) override
    {
        Gate gate{*this};
        co_await gate;
        co_await m_memory->remove(account);
    }
    bool isPersistent() const override { return true; }

private:
    struct Gate
    {
        HeldTokenBackend &backend;
        bool await_ready() const { return !backend.m_holding; }
        void await_suspend(std::coroutine_handle<> handle) { backend.m_held.push_back(handle); }
        void await_resume() const {}
    };

    bool m_holding;
    std::vector<std::coroutine_handle<>> m_held;
    std::shared_ptr<TokenBackend> m_memory = makeMemoryTokenBackend();
};

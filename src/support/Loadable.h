#pragma once

#include <QString>

#include <utility>
#include <variant>

// What a store publishes for something it loads. The states are told apart by position in
// the variant, not by type, so a Loadable<QString> keeps a loaded text and a failure message
// distinct.
template<class T> class Loadable
{
public:
    // Idle, so a store's member starts out with nothing asked for.
    Loadable() = default;

    static Loadable idle() { return Loadable(std::in_place_index<Idle>); }
    static Loadable loading() { return Loadable(std::in_place_index<Loading>); }
    static Loadable loaded(T value) { return Loadable(std::in_place_index<Loaded>, std::move(value)); }
    static Loadable failed(QString message) { return Loadable(std::in_place_index<Failed>, std::move(message)); }

    bool isIdle() const { return m_state.index() == Idle; }
    bool isLoading() const { return m_state.index() == Loading; }
    bool isLoaded() const { return m_state.index() == Loaded; }
    bool isFailed() const { return m_state.index() == Failed; }

    // The loaded value, or null in every other state.
    const T *value() const { return std::get_if<Loaded>(&m_state); }
    T *value() { return std::get_if<Loaded>(&m_state); }

    // The failure text, or the empty text in every other state.
    QString message() const
    {
        const QString *text = std::get_if<Failed>(&m_state);
        return text ? *text : QString();
    }

    // Deliberately not comparable: screens ask for the state, they never compare two of them.
    bool operator==(const Loadable &) const = delete;

private:
    enum Index : std::size_t { Idle, Loading, Loaded, Failed };

    template<std::size_t I, class... Args>
    explicit Loadable(std::in_place_index_t<I> index, Args &&...args)
        : m_state(index, std::forward<Args>(args)...)
    {}

    std::variant<std::monostate, std::monostate, T, QString> m_state;
};

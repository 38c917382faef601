#pragma once

#include <QObject>

#include <memory>
#include <utility>

// How a screen's work outlives the screen.
//
// A store is a QObject child of its screen, made before the screen's widgets, and goes with the
// screen: its RequestScope then aborts what it still runs, and nothing resumes into it. That is
// right for everything a screen only shows (its loads, its timed reloads).
//
// Work that must end after the screen has gone (grades still being sent, a Moodle link being
// stored, a notebook flush, a follow) runs on an object the screen does not own outright: the
// screen holds it as an Outliving<T> member, and each such piece of work takes a keep() before
// it starts and holds it, by value, as a parameter of a free coroutine (never a capture):
//
//     Outliving<ReviewStore> m_store;   // in the screen
//     gradeInBackground(m_store.keep(), grade);
//
//     QCoro::Task<void> gradeInBackground(Outliving<ReviewStore>::Keep store, ReviewGrade grade)
//     {
//         co_await store->grade(grade);
//         ...
//     }
//
// When the screen goes, the object goes with it at once if nothing keeps it. Otherwise it stays
// until the last keep has been let go, and then goes from the event loop (deleteLater), never
// inside one of its own calls. In its destructor the screen still ends whatever of its own must
// not run on (its load, its loop) and disconnects itself from the object.
template<class T> class Outliving
{
    struct Shared
    {
        T *object = nullptr;
        bool ownerGone = false;
    };

public:
    // A hold on the object for one piece of work; copies share the hold.
    class Keep
    {
    public:
        T *get() const { return m_object; }
        T *operator->() const { return m_object; }
        T &operator*() const { return *m_object; }

    private:
        friend class Outliving;
        Keep(std::shared_ptr<void> hold, T *object)
            : m_hold(std::move(hold))
            , m_object(object)
        {}

        std::shared_ptr<void> m_hold;
        T *m_object;
    };

    // Makes the object, with no parent, from `args`.
    template<class... Args>
    explicit Outliving(Args &&...args)
        : m_shared(std::make_shared<Shared>())
    {
        m_shared->object = new T(std::forward<Args>(args)...);
    }

    ~Outliving()
    {
        m_shared->ownerGone = true;
        if (m_holds.expired())
            delete m_shared->object;
    }

    Outliving(const Outliving &) = delete;
    Outliving &operator=(const Outliving &) = delete;

    T *get() const { return m_shared->object; }
    T *operator->() const { return m_shared->object; }
    T &operator*() const { return *m_shared->object; }

    Keep keep()
    {
        std::shared_ptr<void> hold = m_holds.lock();
        if (!hold) {
            const std::shared_ptr<Shared> shared = m_shared;
            hold = std::shared_ptr<int>(new int(0), [shared](int *token) {
                delete token;
                if (shared->ownerGone)
                    shared->object->deleteLater();
            });
            m_holds = hold;
        }
        return Keep(std::move(hold), m_shared->object);
    }

private:
    std::shared_ptr<Shared> m_shared;
    std::weak_ptr<void> m_holds; // alive while any Keep is
};

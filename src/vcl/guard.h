#pragma once
// No exception may cross Qt's event loop. Every handler that a signal, menu, timer or event
// reaches runs through Guard, which hands what it catches to Application.HandleException; the
// loop then goes on.
#include "application.h"
#include "exceptions.h"

#include <QApplication>
#include <QObject>

#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace vcl {

// Runs f; true when it ran to its end, false when it raised (and the error was shown).
template<class F>
bool Guard(F&& f) noexcept
{
    try {
        std::forward<F>(f)();
        return true;
    } catch (const std::exception& e) {
        Application.HandleException(e);
    } catch (...) {
        Application.HandleException(Exception(QStringLiteral("Unknown error")));
    }
    return false;
}

namespace detail {

template<class F, class Tuple, std::size_t... I>
constexpr bool invocableWith(std::index_sequence<I...>)
{
    return std::is_invocable_v<F&, std::tuple_element_t<I, Tuple>...>;
}

// Calls f with as many of the leading arguments as it takes, as Qt does for a slot that takes
// fewer arguments than its signal.
template<std::size_t N, class F, class... Args>
void invokeLeading(F& f, Args&&... args)
{
    using Tuple = std::tuple<Args&&...>;
    if constexpr (invocableWith<F, Tuple>(std::make_index_sequence<N>{})) {
        Tuple t(std::forward<Args>(args)...);
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            std::invoke(f, std::get<I>(std::move(t))...);
        }(std::make_index_sequence<N>{});
    } else if constexpr (N == 0) {
        static_assert(N != 0, "the slot cannot be called with the signal's arguments");
    } else {
        invokeLeading<N - 1>(f, std::forward<Args>(args)...);
    }
}

} // namespace detail

// QObject::connect with the slot run through Guard:
//   vcl::Connect(button, &QAbstractButton::clicked, this, [this] { sbAboutClick(); });
//   vcl::Connect(button, &QAbstractButton::clicked, this, &TfrmMain::sbAboutClick);
template<class Sender, class Signal, class Context, class Slot>
QMetaObject::Connection Connect(const Sender* sender, Signal signal, Context* context, Slot&& slot,
                                Qt::ConnectionType type = Qt::AutoConnection)
{
    if constexpr (std::is_member_function_pointer_v<std::decay_t<Slot>>) {
        return Connect(
            sender, signal, context,
            [context, slot](auto&&... args) -> decltype(std::invoke(slot, context, std::forward<decltype(args)>(args)...)) {
                return std::invoke(slot, context, std::forward<decltype(args)>(args)...);
            },
            type);
    } else {
        return QObject::connect(
            sender, signal, context,
            [fn = std::forward<Slot>(slot)](auto&&... args) mutable -> void {
                Guard([&] { detail::invokeLeading<sizeof...(args)>(fn, std::forward<decltype(args)>(args)...); });
            },
            type);
    }
}

// The last line of defence: an exception that still reaches the event loop is handled here.
class TGuardedApplication : public QApplication {
public:
    TGuardedApplication(int& argc, char** argv);
    ~TGuardedApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace vcl

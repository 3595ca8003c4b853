#pragma once
// Driving modal windows from a test: made before the code that calls exec(), a WhenModal waits
// (polling with a timer, so also inside exec()'s own loop) for the next modal window to become
// active and acts on it. The test fails instead of hanging when no modal window comes within
// the time-out, or when the window is still open a time-out after the action.
//
//   support::WhenModal ok([](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
//   form.exec();
//   EXPECT_TRUE(ok.Ran());
//
// Several WhenModal act in the order they were made, each on another window; one made inside an
// action waits for the window that action opens.
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace support {

class WhenModal {
public:
    explicit WhenModal(std::function<void(QWidget*)> act, int timeoutMs = 5000);
    // Fails the test when the action never ran.
    ~WhenModal();
    WhenModal(const WhenModal&) = delete;
    WhenModal& operator=(const WhenModal&) = delete;

    bool Ran() const { return m_ran; }
    // The window acted on.
    QWidget* Window() const { return m_window; }

private:
    void poll();

    std::function<void(QWidget*)> m_act;
    int m_timeoutMs;
    QTimer m_timer;
    qint64 m_deadline;
    QPointer<QWidget> m_skip;   // the modal window already up when this was made
    QPointer<QWidget> m_window; // the window acted on
    bool m_ran = false;
    bool m_acting = false;
    bool m_done = false;
    bool m_timedOut = false;
};

} // namespace support

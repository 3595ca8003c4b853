/*
 * Lets a test act on a modal window while exec() blocks the test's own code. Each watcher polls
 * with its own timer, and two shared lists coordinate them: the queue of watchers still to act and
 * the windows already used. A watcher first waits for its window, then runs the action, then waits
 * for that window to close, with a fresh time-out for the last stage.
 */
#include "modal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QDialog>

#include <list>

namespace support {

namespace {

// Watchers that have not acted yet, oldest first; only the first may act.
std::list<WhenModal*> waiting;
// Windows acted on already: a later watcher waits for another one.
QList<QPointer<QWidget>> acted;

bool actedOn(QWidget* w)
{
    // A destroyed window turns its QPointer null, so these entries are dropped before the search.
    acted.removeAll(QPointer<QWidget>());
    return acted.contains(QPointer<QWidget>(w));
}

qint64 now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

void forceClose(QWidget* w)
{
    if (auto* d = qobject_cast<QDialog*>(w))
        d->reject();
    else
        w->close();
}

} // namespace

WhenModal::WhenModal(std::function<void(QWidget*)> act, int timeoutMs)
    : m_act(std::move(act)), m_timeoutMs(timeoutMs), m_deadline(now() + timeoutMs),
      m_skip(QApplication::activeModalWidget())
{
    waiting.push_back(this);
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    m_timer.start();
}

WhenModal::~WhenModal()
{
    m_timer.stop();
    waiting.remove(this);
    if (!m_ran && !m_timedOut)
        ADD_FAILURE() << "no modal window appeared for the test to act on";
}

void WhenModal::poll()
{
    // The action may run an event loop of its own, in which this timer keeps firing; m_acting
    // stops a second entry.
    if (m_acting || m_done)
        return;
    if (m_ran) {
        // After the action the window must close; one left open would hang the test.
        if (!m_window || !m_window->isVisible()) {
            m_done = true;
            m_timer.stop();
        } else if (now() > m_deadline) {
            m_done = true;
            m_timer.stop();
            ADD_FAILURE() << "the modal window " << m_window->objectName().toStdString()
                          << " stayed open after the test acted on it";
            forceClose(m_window);
        }
        return;
    }
    QWidget* w = QApplication::activeModalWidget();
    if (w && w != m_skip && w->isVisible() && !actedOn(w) && !waiting.empty() && waiting.front() == this) {
        // Leaving the queue before the action lets a watcher made inside it reach the front and
        // act on a nested window.
        waiting.pop_front();
        acted.append(w);
        m_window = w;
        m_ran = true;
        m_acting = true;
        try {
            m_act(w);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the action on the modal window raised: " << e.what();
        } catch (...) {
            ADD_FAILURE() << "the action on the modal window raised";
        }
        m_acting = false;
        m_deadline = now() + m_timeoutMs;
        return;
    }
    if (now() > m_deadline) {
        m_done = true;
        m_timer.stop();
        waiting.remove(this);
        ADD_FAILURE() << "no modal window appeared within " << m_timeoutMs << " ms";
        // Keeps the destructor from reporting the same absence a second time.
        m_timedOut = true;
    }
}

} // namespace support

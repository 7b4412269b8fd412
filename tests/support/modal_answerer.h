#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <functional>

// Answers the next modal box as soon as it is up. A box that never comes is reported by seen()
// staying false; a box nobody expected is shut after a grace period so that a test fails instead
// of hanging the run.
class ModalAnswerer : public QObject
{
public:
    using Answer = std::function<void(QMessageBox&)>;

    explicit ModalAnswerer(Answer answer, int graceMs = 3000) : m_answer(std::move(answer))
    {
        m_clock.start();
        m_grace = graceMs;
        connect(&m_poll, &QTimer::timeout, this, &ModalAnswerer::look);
        m_poll.start(5);
    }

    bool seen() const { return m_seen; }
    QString text() const { return m_text; }
    QString title() const { return m_title; }
    QMessageBox::Icon icon() const { return m_icon; }
    QMessageBox::StandardButtons buttons() const { return m_buttons; }

    static void pressOk(QMessageBox& box) { box.button(QMessageBox::Ok)->click(); }

private:
    void look()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || m_seen) {
            if (box && m_clock.elapsed() > m_grace)
                box->reject();
            return;
        }
        m_seen = true;
        m_text = box->text();
        m_title = box->windowTitle();
        m_icon = box->icon();
        m_buttons = box->standardButtons();
        m_answer(*box);
        m_clock.restart();
    }

    Answer m_answer;
    QTimer m_poll;
    QElapsedTimer m_clock;
    int m_grace;
    bool m_seen = false;
    QString m_text;
    QString m_title;
    QMessageBox::Icon m_icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons m_buttons;
};

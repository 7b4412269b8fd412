// SPDX-License-Identifier: MIT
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
// of hanging the run. Boxes stacked on one another beyond what the test expects (one, unless
// told) are shut at once and reported by nesting(), so that a box that keeps opening boxes ends
// in a failure that says so rather than in a crash or a time-out.
class ModalAnswerer : public QObject
{
public:
    using Answer = std::function<void(QMessageBox&)>;

    explicit ModalAnswerer(Answer answer, int graceMs = 3000, int mostOpenAtOnce = 1)
        : m_answer(std::move(answer)), m_mostOpen(mostOpenAtOnce)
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
    // Empty unless more boxes were open at once than expected; then what they said.
    QString nesting() const { return m_nesting; }

    static void pressOk(QMessageBox& box) { box.button(QMessageBox::Ok)->click(); }

private:
    static QList<QMessageBox*> openBoxes()
    {
        QList<QMessageBox*> boxes;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                boxes.append(box);
        }
        return boxes;
    }

    void look()
    {
        const QList<QMessageBox*> open = openBoxes();
        if (open.size() > m_mostOpen) {
            if (m_nesting.isEmpty()) {
                QStringList texts;
                for (QMessageBox* b : open)
                    texts.append(QStringLiteral("\"%1\"").arg(b->text()));
                m_nesting = QStringLiteral("%1 boxes open at once, at most %2 expected: %3")
                                .arg(open.size())
                                .arg(m_mostOpen)
                                .arg(texts.join(QLatin1String(", ")));
            }
            // OK, where there is one: on an error report anything else ends the program.
            if (auto* top = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                if (QAbstractButton* ok = top->button(QMessageBox::Ok))
                    ok->click();
                else
                    top->reject();
            }
            return;
        }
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
    int m_mostOpen;
    QString m_nesting;
    bool m_seen = false;
    QString m_text;
    QString m_title;
    QMessageBox::Icon m_icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons m_buttons;
};

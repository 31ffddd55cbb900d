// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

// What the test saw of a modal window before dismissing it.
struct ModalSeen
{
    bool seen = false;
    QString className;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool yesIsDefault = false;
    bool hasParent = true;
    bool formVisible = false;
};

// Acts on the next modal window from inside its own exec() loop: a chain of
// zero-delay single shots that fires as soon as the window is up, so no test
// waits for a box. Pending shots die with the handler at the end of a test.
class ModalHandler : public QObject
{
public:
    using Action = std::function<void(QWidget *)>;

    void arm(Action action)
    {
        QTimer::singleShot(0, this, [this, action]() {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal) {
                arm(action);
                return;
            }
            action(modal);
        });
    }

    // Records a message box, then presses button, or whatever accepts it
    // where it has no such button.
    void answerBox(ModalSeen *seen, QMessageBox::StandardButton button)
    {
        arm([seen, button](QWidget *modal) {
            seen->seen = true;
            seen->className = QString::fromLatin1(modal->metaObject()->className());
            seen->title = modal->windowTitle();
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box) {
                modal->close();
                return;
            }
            seen->text = box->text();
            seen->icon = box->icon();
            if (QAbstractButton *b = box->button(button))
                b->click();
            else
                box->accept();
        });
    }

    // Records a message box and whether form was visible, then presses its
    // Yes button.
    void acceptBox(ModalSeen *seen, const QWidget *form)
    {
        arm([seen, form](QWidget *modal) {
            seen->seen = true;
            seen->className = QString::fromLatin1(modal->metaObject()->className());
            seen->title = modal->windowTitle();
            seen->hasParent = modal->parentWidget() != nullptr;
            seen->formVisible = form->isVisible();
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box) {
                modal->close();
                return;
            }
            seen->text = box->text();
            seen->icon = box->icon();
            seen->buttons = box->standardButtons();
            seen->yesIsDefault = box->defaultButton() && box->defaultButton() == box->button(QMessageBox::Yes);
            if (QAbstractButton *yes = box->button(QMessageBox::Yes))
                yes->click();
            else
                box->accept();
        });
    }
};
